#pragma once

#include <QDateTime>
#include <QStringView>
#include <functional>

namespace onde {

// The entries of a complete book carry phones and postal address; a minimal one does not.
enum class TailleCarnet { Complet, Minimal };

// LDIF for a book whose extension is ".ldif" (letter case aside); vCard for any other.
enum class FormatCarnet { Ldif, VCard };
FormatCarnet FormatDeExtension(QStringView extension);

// What the entry writers are told of each entry.
struct OptionsFiche {
    bool nomEnfant = false; // the contact named after the child instead of the parent
    TailleCarnet taille = TailleCarnet::Minimal;
    bool complet() const { return taille == TailleCarnet::Complet; }
};

// The local clock (date() and time() give the local wall clock), injectable so that
// tests fix the moment.
using Horloge = std::function<QDateTime()>;
QDateTime HeureLocale();

} // namespace onde
