/*
 * Creates a KeldrinEdit through CreateObject, with the server and database names passed through
 * View and the callback handed on unchanged.
 */
#include "admin/editor/keldrin_edit.h"
#include "jxhist/keldrin_edit.h"
#include "values/create_object.h"
#include "values/text.h"

namespace jxhist {

HRESULT NewKeldrinEdit(const char16_t* server, const char16_t* database,
                       IKeldrinEditCallback* callback, IKeldrinEdit** editor) {
  return CreateObject<KeldrinEdit>(editor, View(server), View(database), callback);
}

}  // namespace jxhist
