#pragma once

#include <QDateTime>
#include <functional>

namespace onde {

// The two window options the entry writers read, as plain values taken at call time.
struct OptionsFiche {
    bool nomEnfant = false; // "Nom l'enfant au lieu du parent"
    int typeCarnet = 1;     // item of "Taille des carnets": 0 "Complet", 1 "Minimal", -1 none
    bool complet() const { return typeCarnet == 0; }
};

// The local clock (date() and time() give the local wall clock), injectable so that
// tests fix the moment.
using Horloge = std::function<QDateTime()>;
QDateTime HeureLocale();

} // namespace onde
