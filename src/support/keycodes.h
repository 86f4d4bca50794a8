// Qt key events turned into the Windows virtual-key codes that the game's key handler tests.
#pragma once

class QKeyEvent;

constexpr int VK_RETURN = 13;
constexpr int VK_PAUSE = 19;
constexpr int VK_ESCAPE = 27;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_H = 72;

// Both Enter keys give 13. The H key gives 72 whatever the keyboard layout: the Latin H, the
// Cyrillic ER that the Russian layout puts on that key, or, under X11 and Wayland, the key at
// H's place whatever letter the layout gives it (XKB key code 43: Greek, Hebrew...). Keys the
// game does not know give 0.
int virtualKeyCode(const QKeyEvent& event);
