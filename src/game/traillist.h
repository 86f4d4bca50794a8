// The snake's trail: the cells it occupies, oldest first, as a list of items.
#pragma once

#include <QString>
#include <deque>

// Item layout: item 0 is the header "Ходы"; then two items per cell, oldest cell first, its x
// then its y (board cell coordinates, multiples of 20); the last two items are the head.
// A snake of n cells so has count() == 1 + 2n. Before the first game only the header is held.
// Reading a cell of a list that holds none throws ToolkitError("List index out of bounds").
class TrailList {
public:
    static const QString Header; // "Ходы"

    void reset(int x, int y); // header, x, y
    void append(int x, int y);
    void dropoldest(); // removes items 1 and 2

    int count() const { return 1 + static_cast<int>(m_items.size()); }
    QString item(int index) const; // the item's text: the header, or a decimal integer

    int oldestx() const { return at(0); }
    int oldesty() const { return at(1); }
    int newestx() const { return at(m_items.size() - 2); }
    int newesty() const { return at(m_items.size() - 1); }

    // Whether (x, y) is one of the cells the list holds.
    bool holds(int x, int y) const {
        for (std::size_t i = 0; i + 1 < m_items.size(); i += 2)
            if (m_items[i] == x && m_items[i + 1] == y)
                return true;
        return false;
    }

private:
    int at(std::size_t i) const;

    std::deque<int> m_items; // the items after the header
};
