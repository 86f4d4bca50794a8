// What a screen reader is told of the toolkit's stand-ins where Qt's own interfaces say it wrong.
#pragma once

#include <QAccessible>
#include <functional>

class Label;
class QMetaObject;
class QString;
class QWidget;

// Installs, once, the interfaces below with Qt's accessibility (QAccessible::installFactory).
// SpinEdit calls it as it is made; setAccessibleMainWindow calls it too.
//  - SpinEdit (support/spinedit.h): a spin box whose value is Value(), the number as typed,
//    within minValue .. maxValue in steps of 1. Qt's own spin box interface would give the
//    range the box holds so that any integer can be typed, and a step of 0. Its text and its
//    editing are the box's line edit's, as with Qt's own.
//  - The main window: a frame, the role of a program's main window (Qt's own interface calls
//    a plain top-level widget a filler). It can hold the focus itself, as it does when no
//    control has it, and says so: focusable, and focused while it holds the focus.
//  - A label that acts on a click (setAccessibleClickable): a push button or a link named by
//    its text, whose press action is a click.
//  - The announcer of a window (announce): a notification named by what it last announced.
void installAccessibleInterfaces();

// Makes a clickable label a push button (QAccessible::Button) or a link (QAccessible::Link) to
// a screen reader: named by its text, pressed by its press action as by a left click (its
// OnClick). Call before anything asks for the label's interface.
void setAccessibleClickable(Label* label, QAccessible::Role role);

// Tells a screen reader something that changed without the focus moving (a counter's new
// value, a panel shown). Orca speaks a notification that shows, and no label whose text or
// name changes: the text is given to a notification of the widget's window (a hidden child
// named "announcer", whose name becomes the text), which then tells it shows. Texts given
// during one pass of the event loop are told once, together, in the order given and joined by
// ", ", so that a later one does not cut an earlier one short (Orca interrupts itself at each
// notification).
void announce(QWidget* widget, const QString& text);

// The window's announcer, or nullptr before the window's first announcement.
QWidget* accessibleAnnouncer(QWidget* window);

// Called with each text an announcer tells, as it tells it (none by default). Qt hands the
// accessibility events on only while a screen reader's bridge is active, so the tests, which
// run without one, follow what is told here.
void setAnnouncementListener(std::function<void(QWidget* announcer, const QString& text)> listener);

// Names the class of the program's main window (its most derived class, the one whose
// staticMetaObject is given). Call before anything asks for the window's interface: in its
// constructor.
void setAccessibleMainWindow(const QMetaObject& windowClass);
