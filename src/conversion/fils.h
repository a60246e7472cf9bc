#pragma once

// Work shared among threads, for the run: lots worked out side by side and handed over in
// file order, and a thread that does pieces in the order given, beside the run.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace onde {

// `travailler(fil)` on `fils` threads at once, this one among them; returns once all are done.
// When the system gives fewer threads than asked, those it gives do the same work: a thread
// left unjoined would end the program.
template <typename F> void SurLesFils(int fils, F& travailler) {
    std::vector<std::thread> autres;
    autres.reserve(size_t(fils > 1 ? fils - 1 : 0));
    for (int f = 1; f < fils; ++f) {
        try {
            autres.emplace_back(travailler, size_t(f));
        } catch (const std::system_error&) {
            break;
        }
    }
    travailler(0);
    for (std::thread& f : autres)
        f.join();
}

// Lots 0 to n-1 worked out side by side on `fils` threads by `calculer(k, fil)`, and handed
// over in order by `livrer(k)` as soon as each is next in line, by whichever thread finds
// it so: the others go on meanwhile, and no thread waits for a whole wave. A lot is worked
// out in place k % enVol, which is free again once lot k - enVol is handed over.
// `calculer` raises nothing. `livrer` returns false to stop quietly; what it raises stops
// the work and is raised here once every thread is done.
template <typename Calculer, typename Livrer>
void EnOrdre(size_t n, int fils, size_t enVol, Calculer& calculer, Livrer& livrer) {
    std::mutex verrou;
    std::condition_variable place;
    size_t pris = 0;
    size_t livres = 0;
    std::vector<char> prets(enVol, 0);
    bool livreur = false; // a thread is handing lots over
    bool arret = false;
    std::exception_ptr echec;
    const auto travailler = [&](size_t fil) {
        std::unique_lock garde(verrou);
        for (;;) {
            place.wait(garde, [&] { return arret || pris >= n || pris < livres + enVol; });
            if (arret || pris >= n)
                return;
            const size_t k = pris++;
            garde.unlock();
            calculer(k, fil);
            garde.lock();
            prets[k % enVol] = 1;
            if (livreur)
                continue;
            livreur = true;
            while (!arret && livres < n && prets[livres % enVol]) {
                const size_t l = livres;
                garde.unlock();
                bool suite = false;
                std::exception_ptr erreur;
                try {
                    suite = livrer(l);
                } catch (...) {
                    erreur = std::current_exception();
                }
                garde.lock();
                prets[l % enVol] = 0;
                ++livres;
                if (!suite) {
                    echec = erreur;
                    arret = true;
                }
                place.notify_all();
            }
            livreur = false;
        }
    };
    SurLesFils(fils, travailler);
    if (echec)
        std::rethrow_exception(echec);
}

// Work done on a thread of its own, in the order given, beside the run: the files of the
// cards, which wait on the file system and not on the run. The thread is woken by the
// batch, since a wake-up for each piece costs about as much as the piece. The first
// failure stops the work, and the next piece given or finir() raises it. What was given
// before a failure of the run itself is all done once it is destroyed, as it would have
// been one piece after the other.
template <typename Piece> class FilDeFond {
public:
    // `lot`: the pieces waiting before the thread is woken; `plafond`: at most so many wait
    // (the giver then waits), which keeps the memory small.
    FilDeFond(std::function<void(Piece&)> faire, size_t lot, size_t plafond)
        : m_faire(std::move(faire)), m_lot(lot), m_plafond(plafond),
          m_fil([this] { travailler(); }) {}
    ~FilDeFond() {
        {
            const std::lock_guard garde(m_verrou);
            m_fin = true;
        }
        m_signal.notify_one();
        m_fil.join();
    }
    FilDeFond(const FilDeFond&) = delete;
    FilDeFond& operator=(const FilDeFond&) = delete;

    void confier(Piece piece) {
        bool reveiller = false;
        {
            std::unique_lock garde(m_verrou);
            m_place.wait(garde, [this] { return m_pieces.size() < m_plafond || m_echec; });
            if (m_echec)
                std::rethrow_exception(m_echec);
            m_pieces.push_back(std::move(piece));
            reveiller = m_pieces.size() >= m_lot;
        }
        if (reveiller)
            m_signal.notify_one();
    }

    // Returns once every piece given is done; raises the first failure.
    void finir() {
        std::unique_lock garde(m_verrou);
        m_presse = true;
        m_signal.notify_one();
        m_vide.wait(garde, [this] { return m_pieces.empty() && !m_occupe; });
        m_presse = false;
        if (m_echec)
            std::rethrow_exception(m_echec);
    }

private:
    void travailler() {
        std::unique_lock garde(m_verrou);
        for (;;) {
            m_signal.wait(garde, [this] {
                return m_fin || m_pieces.size() >= m_lot || (m_presse && !m_pieces.empty());
            });
            if (m_pieces.empty())
                return; // the end, all done
            std::vector<Piece> pieces;
            pieces.swap(m_pieces);
            m_occupe = true;
            garde.unlock();
            m_place.notify_all();
            std::exception_ptr echec;
            for (Piece& piece : pieces) {
                try {
                    m_faire(piece);
                } catch (...) {
                    echec = std::current_exception();
                    break;
                }
            }
            garde.lock();
            m_occupe = false;
            if (echec) {
                m_echec = echec;
                // what comes after a failed piece is not done, as the run stops there
                m_pieces.clear();
                m_place.notify_all();
            }
            m_vide.notify_all();
        }
    }

    const std::function<void(Piece&)> m_faire;
    const size_t m_lot;
    const size_t m_plafond;
    std::mutex m_verrou;
    std::condition_variable m_signal; // pieces to do, or the end
    std::condition_variable m_place;  // room for more pieces, or a failure
    std::condition_variable m_vide;   // every piece given done
    std::vector<Piece> m_pieces;
    bool m_occupe = false;
    bool m_presse = false;
    bool m_fin = false;
    std::exception_ptr m_echec;
    std::thread m_fil; // last: started once the rest is made
};

} // namespace onde
