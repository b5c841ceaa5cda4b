#pragma once

/// Marks what libjxhist.so exports. Every other symbol is hidden.
#define JXHIST_API __attribute__((visibility("default")))
