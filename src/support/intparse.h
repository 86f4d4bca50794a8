// The integer parse and integer text that every counter label and record score goes through.
#pragma once

#include <QString>

// Reads a 32-bit signed integer from text:
//   leading spaces (only ' ') are skipped, then an optional '+' or '-', then either
//   decimal digits, or a hexadecimal number after "$", "0x" or "0X" (digits 0-9, a-f, A-F).
// Nothing may follow the digits (trailing spaces included). The empty text, a sign alone,
// a prefix alone and any value outside -2147483648 .. 2147483647 are rejected.
// A hexadecimal number may use the full 32 bits ("$FFFFFFFF" reads as -1).
// Rejection throws ToolkitError("'<text>' is not a valid integer value") with the text as given.
int StrToInt(const QString& text);

// Plain decimal text, a leading '-' when negative: 0 -> "0", -5 -> "-5".
QString IntToStr(int value);
