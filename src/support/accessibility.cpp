// Accessible interfaces for the spin box and the main window, given to Qt by a factory.
#include "support/accessibility.h"

#include "support/label.h"
#include "support/spinedit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QByteArray>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <utility>

namespace {

// Supplies Qt's accessibility layer with interfaces for the spin box, the main window, clickable
// labels and a hidden announcer. A factory, registered once, is asked by Qt with a class name and
// an object, and chooses by class name, dynamic property or object name. Announcements take their
// own path: announce() queues texts in a property of a hidden child of the window, and a zero
// timer runs tellPending(), which joins them, renames the child and raises the event. Qt keeps an
// interface once made, so roles and the main window's class must be set before the first query.
class AccessibleSpinEdit : public QAccessibleWidget,
                           public QAccessibleValueInterface,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit AccessibleSpinEdit(SpinEdit* box) : QAccessibleWidget(box, QAccessible::SpinBox) {}

    // Each base lies at its own address inside the object, so the cast must pick the right one
    // before the pointer becomes void*; a plain this would hand the caller the wrong virtual
    // table.
    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface*>(this);
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }

    // The value is the text as it stands in the line edit, even half typed; name, description and
    // the rest come from the base class.
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(type);
    }

    // ---- value: the number the game reads, within the box's own limits
    QVariant currentValue() const override { return box()->Value(); }
    // The box accepts a wider range than the game's limits, so the clamp is made here: with limits
    // 5 and 30, 99 becomes 30. A value that is no number converts to 0 and is then clamped as
    // well.
    void setCurrentValue(const QVariant& value) override {
        box()->setValue(qBound(box()->minValue(), value.toInt(), box()->maxValue()));
    }
    QVariant maximumValue() const override { return box()->maxValue(); }
    QVariant minimumValue() const override { return box()->minValue(); }
    QVariant minimumStepSize() const override { return box()->singleStep(); }

    // ---- text: the line edit's (one selection at most)
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // Without a selection selectionStart() is -1, so the zeros set above stand as the answer.
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    // A line edit holds one selection, so this replaces the current one. It wants a start and a
    // length: offsets 2 to 5 become start 2, length 3.
    void addSelection(int startOffset, int endOffset) override {
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    // The end offset is exclusive: 1 to 3 of "125" gives "25".
    QString text(int startOffset, int endOffset) const override {
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    // The box's text is a few digits: a character's box is measured from the cursor's.
    QRect characterRect(int offset) const override {
        const QString text = edit()->text();
        // The offset just past the last character has no character either and gives an empty
        // rectangle.
        if (offset < 0 || offset >= text.size())
            return QRect();
        const QFontMetrics metrics = edit()->fontMetrics();
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The cursor's rectangle already includes margins and scrolling, so only the text widths
        // differ. With digits 7 pixels wide and the cursor at position 2, x = 20, character 0
        // starts at 20 + 0 - 14 = 6.
        const int x = cursor.x() + metrics.horizontalAdvance(text.left(offset)) -
                      metrics.horizontalAdvance(text.left(edit()->cursorPosition()));
        const QRect local(x, cursor.y(), metrics.horizontalAdvance(text.at(offset)),
                          cursor.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Each move scrolls the edit to show that position. The start comes last, so it is the one
        // in view when both do not fit; the cursor stays there and any selection is lost.
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset; // no text attributes
        return QString();
    }

    // ---- editing, through the line edit as typing would (the box's validation applies)
    void deleteText(int startOffset, int endOffset) override {
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->del();
    }
    void insertText(int offset, const QString& text) override {
        // Moving the cursor also drops the selection, which insert() would otherwise replace.
        edit()->setCursorPosition(offset);
        edit()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        // insert() replaces the selection and validates the result as one edit, not as a deletion
        // followed by an insertion.
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

private:
    // The cast holds because the constructor accepts nothing but a SpinEdit.
    SpinEdit* box() const { return static_cast<SpinEdit*>(widget()); }
    QLineEdit* edit() const { return box()->lineEdit(); }
};

class AccessibleMainWindow : public QAccessibleWidget {
public:
    explicit AccessibleMainWindow(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The base class derives this flag from the focus policy, which does not tell that the
        // window itself can hold the focus.
        s.focusable = true;
        return s;
    }
};

// Dynamic property holding the role as an int; its presence is what marks a label as clickable for
// the factory.
const char* const kClickableRole = "velmoraAccessibleClickRole";
// Dynamic property holding the list of texts not yet told; a non-empty list means a timer is
// already pending.
const char* const kPendingAnnouncement = "velmoraPendingAnnouncement";
const QString kAnnouncerName = QStringLiteral("announcer");

// Made only for labels marked by setAccessibleClickable().
class AccessibleClickableLabel : public QAccessibleWidget {
public:
    AccessibleClickableLabel(Label* label, QAccessible::Role role)
        : QAccessibleWidget(label, role) {}

    QString text(QAccessible::Text type) const override {
        // An accessible name set explicitly wins over the label's text.
        if (type == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(type);
    }

    // ---- actions: press, which is the label's click (the widget's own ones besides)
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        // A hidden or disabled label ignores the press, and OnClick is tested because calling an
        // empty std::function throws.
        if (actionName != pressAction())
            QAccessibleWidget::doAction(actionName);
        else if (label()->isVisible() && label()->isEnabled() && label()->OnClick)
            label()->OnClick();
    }

private:
    Label* label() const { return static_cast<Label*>(widget()); }
};

// Needs no text of its own: the base class reports the accessible name that tellPending() sets.
class AccessibleAnnouncer : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncer(QWidget* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}
};

std::function<void(QWidget*, const QString&)>& announcementListener() {
    static std::function<void(QWidget*, const QString&)> listener;
    return listener;
}

// Tells the texts gathered since the last time, once, as one.
void tellPending(QWidget* announcer) {
    const QStringList texts = announcer->property(kPendingAnnouncement).toStringList();
    // Cleared before anything is told, so a text announced by the listener starts a new list and a
    // new timer instead of being lost.
    announcer->setProperty(kPendingAnnouncement, QVariant());
    if (texts.isEmpty())
        return;
    announcer->setAccessibleName(texts.join(QStringLiteral(", ")));
    // The name first (its change clears Orca's cached name), then the notification showing.
    QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
    // The widget itself stays hidden; only the event says that it shows.
    QAccessible::updateAccessibility(&shown);
    if (announcementListener())
        announcementListener()(announcer, announcer->accessibleName());
}

// Empty until setAccessibleMainWindow() is called, and the factory then matches no main window.
QByteArray& mainWindowClass() {
    static QByteArray name;
    return name;
}

// Asked for each class of an object, most derived first. While a widget is being destroyed
// its class is QWidget's, so no interface is made here for a window or box on its way out.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Qt goes on to the base class names when a derived one gets nullptr, so a subclass of
    // SpinEdit also arrives here.
    if (className == QLatin1StringView(SpinEdit::staticMetaObject.className()))
        return new AccessibleSpinEdit(static_cast<SpinEdit*>(widget));
    if (className == QLatin1StringView(Label::staticMetaObject.className())) {
        const QVariant role = widget->property(kClickableRole);
        if (role.isValid())
            return new AccessibleClickableLabel(static_cast<Label*>(widget),
                                                static_cast<QAccessible::Role>(role.toInt()));
        return nullptr;
    }
    // Any widget can be asked for under the name QWidget, so the object name and being a child
    // rather than a window single out the announcer.
    if (className == QLatin1StringView("QWidget") && widget->objectName() == kAnnouncerName &&
        !widget->isWindow())
        return new AccessibleAnnouncer(widget);
    if (!mainWindowClass().isEmpty() && className == QLatin1StringView(mainWindowClass()))
        return new AccessibleMainWindow(widget);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(factory);
    }
}

void setAccessibleMainWindow(const QMetaObject& windowClass) {
    mainWindowClass() = windowClass.className();
    installAccessibleInterfaces();
}

void setAccessibleClickable(Label* label, QAccessible::Role role) {
    installAccessibleInterfaces();
    // Read only when the factory makes the interface; a role changed after that has no effect on
    // it.
    label->setProperty(kClickableRole, int(role));
}

QWidget* accessibleAnnouncer(QWidget* window) {
    // Direct children only, so the announcer of a dialog owned by this window is not taken for the
    // window's own.
    return window->findChild<QWidget*>(kAnnouncerName, Qt::FindDirectChildrenOnly);
}

void announce(QWidget* widget, const QString& text) {
    installAccessibleInterfaces();
    QWidget* window = widget->window();
    QWidget* announcer = accessibleAnnouncer(window);
    if (!announcer) {
        // Hidden and never focused: it is no control, only what a screen reader is told.
        announcer = new QWidget(window);
        announcer->setObjectName(kAnnouncerName);
        announcer->setFocusPolicy(Qt::NoFocus);
        announcer->hide();
    }
    QStringList texts = announcer->property(kPendingAnnouncement).toStringList();
    texts << text;
    announcer->setProperty(kPendingAnnouncement, texts);
    // A size of 1 means the list was empty, so no timer is pending. Three calls in one pass give
    // sizes 1, 2 and 3 but a single timer. With the announcer as context, the timer is dropped if
    // the announcer is destroyed first.
    if (texts.size() == 1)
        QTimer::singleShot(0, announcer, [announcer] { tellPending(announcer); });
}

// There is one listener for all windows: a new one replaces the last, and an empty function turns
// listening off.
void setAnnouncementListener(
    std::function<void(QWidget* announcer, const QString& text)> listener) {
    announcementListener() = std::move(listener);
}
