// The trail list's items: a header and the x and y of each cell the snake occupies.
#include "game/traillist.h"

#include "support/intparse.h"
#include "support/toolkiterror.h"

const QString TrailList::Header = QStringLiteral("Ходы");

void TrailList::reset(int x, int y) {
    m_items.clear();
    append(x, y);
}

void TrailList::append(int x, int y) {
    m_items.push_back(x);
    m_items.push_back(y);
}

void TrailList::dropoldest() {
    for (int i = 0; i < 2 && !m_items.empty(); ++i)
        m_items.pop_front();
}

QString TrailList::item(int index) const {
    if (index == 0)
        return Header;
    return IntToStr(at(static_cast<std::size_t>(index - 1)));
}

int TrailList::at(std::size_t i) const {
    if (m_items.size() < 2 || i >= m_items.size())
        throw ToolkitError(QStringLiteral("List index out of bounds (%1)").arg(i + 1));
    return m_items[i];
}
