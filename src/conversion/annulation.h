#pragma once

#include <atomic>

namespace onde {

// A stop asked for from another thread: the work looks at it between rows or pieces and
// gives up at the next one, undoing what it wrote. Once asked, it stays asked.
class Annulation {
public:
    void annuler() noexcept { m_demandee.store(true, std::memory_order_relaxed); }
    bool demandee() const noexcept { return m_demandee.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_demandee{false};
};

} // namespace onde
