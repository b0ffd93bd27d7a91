// A singly linked list of owned elements whose lookup never fails: any index
// that names no element yields a default element kept inside the list, so
// callers walk it by index and never test what they get back.
//
// Callers walk it by index in order, and append while reading the newest
// element: the list keeps its tail and the last node it looked up, so that
// AddTail, ElementAt(GetCount() - 1) and ElementAt(i + 1) after ElementAt(i)
// take constant time, and a whole walk by index is linear.
#pragma once

#include <cstdint>

template <class E>
class CSafeList {
public:
    CSafeList() : m_count(0), m_head(nullptr), m_default(), m_tail(nullptr), m_cursor(nullptr), m_cursorIndex(0) {}

    ~CSafeList()
    {
        CSafeListNode* node = m_head;
        while (node != nullptr) {
            CSafeListNode* next = node->m_next;
            delete node->m_element;
            delete node;
            node = next;
        }
        m_count = 0;
        m_head = nullptr;
        m_tail = nullptr;
        m_cursor = nullptr;
    }

    CSafeList(const CSafeList&) = delete;
    CSafeList& operator=(const CSafeList&) = delete;

    // Takes ownership of element (allocated singly with new). Running out of
    // memory for the node throws std::bad_alloc, which nothing catches.
    void AddTail(E* element)
    {
        CSafeListNode* node = new CSafeListNode;
        node->m_element = nullptr;
        node->m_next = nullptr;
        if (m_head == nullptr)
            m_head = node;
        else
            m_tail->m_next = node;
        m_tail = node;
        node->m_element = element;
        m_count++;
    }

    E& ElementAt(int index) { return const_cast<E&>(Find(index)); }
    const E& ElementAt(int index) const { return Find(index); }

    int GetCount() const { return m_count; }

private:
    struct CSafeListNode {
        E* m_element;
        CSafeListNode* m_next;
    };

    const E& Find(int index) const
    {
        if (index < 0 || index >= m_count)
            return m_default;
        const CSafeListNode* node;
        if (index == m_count - 1) {
            node = m_tail;
        } else {
            // Walk on from the last lookup when it lies at or before index.
            int i = 0;
            node = m_head;
            if (m_cursor != nullptr && m_cursorIndex <= index) {
                i = m_cursorIndex;
                node = m_cursor;
            }
            for (; i < index && node != nullptr; i++)
                node = node->m_next;
        }
        if (node == nullptr)
            return m_default;
        m_cursor = node;
        m_cursorIndex = index;
        if (node->m_element == nullptr)
            return m_default;
        return *node->m_element;
    }

    int32_t m_count;
    CSafeListNode* m_head;
    E m_default;
    CSafeListNode* m_tail;                  // the last node; null while empty
    mutable const CSafeListNode* m_cursor;  // the node of the last lookup, or null
    mutable int32_t m_cursorIndex;          // its index
};
