// A singly linked list of owned elements whose lookup never fails: any index
// that names no element yields a default element kept inside the list, so
// callers walk it by index and never test what they get back.
#pragma once

#include <cstdint>

template <class E>
class CSafeList
{
public:
    CSafeList() : m_count(0), m_head(nullptr), m_default() {}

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
        if (m_head == nullptr) {
            m_head = node;
        } else {
            CSafeListNode* tail = m_head;
            while (tail->m_next != nullptr)
                tail = tail->m_next;
            tail->m_next = node;
        }
        node->m_element = element;
        m_count++;
    }

    E& ElementAt(int index) { return const_cast<E&>(Find(index)); }
    const E& ElementAt(int index) const { return Find(index); }

    int GetCount() const { return m_count; }

private:
    struct CSafeListNode
    {
        E* m_element;
        CSafeListNode* m_next;
    };

    const E& Find(int index) const
    {
        if (index < 0 || index >= m_count)
            return m_default;
        const CSafeListNode* node = m_head;
        for (int i = 0; i < index && node != nullptr; i++)
            node = node->m_next;
        if (node == nullptr || node->m_element == nullptr)
            return m_default;
        return *node->m_element;
    }

    int32_t m_count;
    CSafeListNode* m_head;
    E m_default;
};
