#pragma once

#include <clocale>
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace jxhist {

// A text of a date or a time is shorter than this, or it is not made at all.
inline constexpr std::size_t kTimeTextCapacity = 512;

// How the user wants dates and times written. It is read from the environment once, and the
// process's own locale is neither used nor changed. Any thread may use it.
class UserLocale {
 public:
  // The C locale stands in for one that is not installed.
  static const UserLocale& Get();

  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
  ~UserLocale() = delete;

  // The layouts as pictures, which date_picture.h describes.
  const std::string& short_date_picture() const { return short_date_picture_; }
  const std::string& time_picture() const { return time_picture_; }

  // Runs strftime, with `%#d` and its kin meaning "no leading zero".
  std::string Format(std::string_view format, const std::tm& time) const;

 private:
  UserLocale();

  const locale_t locale_;
  const std::string short_date_picture_;
  const std::string time_picture_;
};

// The picture closest to a locale's strftime format. What pictures cannot show, such as the time
// zone, is left out. `twelve_hour_format` is what `%r` stands for.
std::string FormatToPicture(std::string_view format, std::string_view twelve_hour_format = {});

}  // namespace jxhist
