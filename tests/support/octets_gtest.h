#pragma once
// GoogleTest's side of the byte comparisons.

#include "fichiers.h"

#include <gtest/gtest.h>

namespace onde::essai {

// Where two contents part, for a failure message.
inline std::string Difference(const QByteArray& attendu, const QByteArray& obtenu) {
    return PremiereDifference(attendu, obtenu).toStdString();
}

// Equal bytes, or a failure saying where they part.
inline testing::AssertionResult MemesOctets(QByteArrayView obtenu, QByteArrayView attendu) {
    if (obtenu == attendu)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << PremiereDifference(attendu.toByteArray(), obtenu.toByteArray()).toStdString();
}

// The same for whole folders: the same paths, and the same bytes in each file.
inline testing::AssertionResult MemesArbres(const QString& obtenu, const QString& attendu) {
    const auto o = Arbre(obtenu);
    const auto a = Arbre(attendu);
    for (const auto& [nom, octets] : a) {
        const auto trouve = o.find(nom);
        if (trouve == o.end())
            return testing::AssertionFailure() << "absent : " << nom.toStdString();
        if (trouve->second != octets)
            return testing::AssertionFailure()
                   << nom.toStdString() << " : "
                   << PremiereDifference(octets, trouve->second).toStdString();
    }
    for (const auto& [nom, octets] : o)
        if (!a.count(nom))
            return testing::AssertionFailure() << "en trop : " << nom.toStdString();
    return testing::AssertionSuccess();
}

} // namespace onde::essai
