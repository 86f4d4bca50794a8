// Qt Test's waiting checks (QTRY_VERIFY, QTRY_COMPARE and their _WITH_TIMEOUT forms) under the
// project's -Wconversion, as TRY_VERIFY, TRY_COMPARE, TRY_VERIFY_WITH_TIMEOUT and
// TRY_COMPARE_WITH_TIMEOUT.
//
// From Qt 6.7 on the macros' own bodies put a std::chrono count into an int; they expand in the
// test's file, where a system header's silence does not reach, so every use warns. The wrappers
// silence -Wconversion for Qt's expansion alone: the test's own expressions are first checked
// as written, unevaluated, with the warning on.
#pragma once

#include <QTest>

#if defined(__GNUC__)
#define VELMORA_QT_CONVERSION_OFF                                                                  \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wconversion\"")
#define VELMORA_QT_CONVERSION_ON _Pragma("GCC diagnostic pop")
#else
#define VELMORA_QT_CONVERSION_OFF
#define VELMORA_QT_CONVERSION_ON
#endif

#define TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                     \
    do {                                                                                           \
        static_cast<void>(sizeof(!(expr)));                                                        \
        VELMORA_QT_CONVERSION_OFF                                                                  \
        QTRY_VERIFY_WITH_TIMEOUT(expr, timeout);                                                   \
        VELMORA_QT_CONVERSION_ON                                                                   \
    } while (false)

#define TRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                          \
    do {                                                                                           \
        static_cast<void>(sizeof((expr) == (expected)));                                           \
        VELMORA_QT_CONVERSION_OFF                                                                  \
        QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout);                                        \
        VELMORA_QT_CONVERSION_ON                                                                   \
    } while (false)

// Qt's default wait: 5 seconds.
#define TRY_VERIFY(expr) TRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define TRY_COMPARE(expr, expected) TRY_COMPARE_WITH_TIMEOUT(expr, expected, 5000)
