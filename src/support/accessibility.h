// What a screen reader is told of the toolkit's stand-ins where Qt's own interfaces say it wrong.
#pragma once

class QMetaObject;

// Installs, once, the interfaces below with Qt's accessibility (QAccessible::installFactory).
// SpinEdit calls it as it is made; setAccessibleMainWindow calls it too.
//  - SpinEdit (support/spinedit.h): a spin box whose value is Value(), the number as typed,
//    within minValue .. maxValue in steps of 1. Qt's own spin box interface would give the
//    range the box holds so that any integer can be typed, and a step of 0. Its text and its
//    editing are the box's line edit's, as with Qt's own.
//  - The main window: a frame, the role of a program's main window (Qt's own interface calls
//    a plain top-level widget a filler). It can hold the focus itself, as it does when no
//    control has it, and says so: focusable, and focused while it holds the focus.
void installAccessibleInterfaces();

// Names the class of the program's main window (its most derived class, the one whose
// staticMetaObject is given). Call before anything asks for the window's interface: in its
// constructor.
void setAccessibleMainWindow(const QMetaObject& windowClass);
