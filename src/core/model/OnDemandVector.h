#pragma once
// A vector that costs one pointer while it is empty: for the fields most
// elements of a large database leave empty (a signal's further comments, its
// multiplexor value ranges). It reads as a const std::vector<T>& and takes the
// few edits the model makes directly; Edit() gives the whole vector.

#include <memory>
#include <utility>
#include <vector>

namespace kestrel {

template <typename T>
class COnDemandVector {
  public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    COnDemandVector() = default;
    COnDemandVector(const COnDemandVector& other) { *this = other; }
    COnDemandVector(COnDemandVector&&) noexcept = default;
    COnDemandVector& operator=(const COnDemandVector& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    COnDemandVector& operator=(COnDemandVector&&) noexcept = default;
    COnDemandVector& operator=(const std::vector<T>& items) {
        Assign(items);
        return *this;
    }
    COnDemandVector& operator=(std::vector<T>&& items) {
        if (items.empty()) {
            m_pItems.reset();
        } else {
            m_pItems = std::make_unique<std::vector<T>>(std::move(items));
        }
        return *this;
    }

    const std::vector<T>& View() const { return m_pItems ? *m_pItems : Empty(); }
    operator const std::vector<T>&() const { return View(); }
    // The vector itself, made when there is none yet.
    std::vector<T>& Edit() {
        if (!m_pItems) m_pItems = std::make_unique<std::vector<T>>();
        return *m_pItems;
    }

    const_iterator begin() const { return View().begin(); }
    const_iterator end() const { return View().end(); }
    iterator begin() { return m_pItems ? m_pItems->begin() : iterator(); }
    iterator end() { return m_pItems ? m_pItems->end() : iterator(); }
    size_t size() const { return m_pItems ? m_pItems->size() : 0; }
    bool empty() const { return !m_pItems || m_pItems->empty(); }
    const T& operator[](size_t i) const { return (*m_pItems)[i]; }
    T& operator[](size_t i) { return (*m_pItems)[i]; }
    void push_back(T item) { Edit().push_back(std::move(item)); }
    template <typename... Args>
    void emplace_back(Args&&... args) {
        Edit().emplace_back(std::forward<Args>(args)...);
    }
    // std::erase_if on the items; an emptied vector is let go.
    template <typename Pred>
    void EraseIf(Pred pred) {
        if (!m_pItems) return;
        std::erase_if(*m_pItems, pred);
        if (m_pItems->empty()) m_pItems.reset();
    }
    void clear() { m_pItems.reset(); }

    bool operator==(const COnDemandVector& other) const { return View() == other.View(); }
    bool operator==(const std::vector<T>& items) const { return View() == items; }

  private:
    static const std::vector<T>& Empty() {
        static const std::vector<T> empty;
        return empty;
    }
    void Assign(const std::vector<T>& items) {
        if (items.empty()) {
            m_pItems.reset();
        } else {
            m_pItems = std::make_unique<std::vector<T>>(items);
        }
    }

    std::unique_ptr<std::vector<T>> m_pItems;
};

}  // namespace kestrel
