#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "platform/erreur.h"
#include "platform/lignes.h"
#include "platform/texte.h"

#include <QFileInfo>

namespace onde {

namespace {

const TableEntetes& EntetesVirgule() {
    // Built on first use. The replacement is made in place, so an index means the same type in
    // both tables.
    static const TableEntetes table = [] {
        TableEntetes t = EntetesConnues();
        for (QString& entete : t)
            entete.replace(u';', u',');
        return t;
    }();
    return table;
}

} // namespace

std::optional<int> CompareEntete(QStringView candidat, const TableEntetes& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (MemeTexteSansCasse(candidat, table[i]))
            return int(i);
    return std::nullopt;
}

std::optional<int> IndexEntete(QStringView séparateur, QStringView ligne,
                               const TableEntetes& table) {
    if (séparateur.isEmpty() || !ligne.contains(séparateur))
        return std::nullopt;
    if (const auto exacte = CompareEntete(ligne, table))
        return exacte;
    // A header that lost its final separator: "A;B" is compared again as "A;B;".
    if (!ligne.endsWith(séparateur)) {
        QString complete;
        complete.reserve(ligne.size() + séparateur.size());
        complete.append(ligne).append(séparateur);
        if (const auto completee = CompareEntete(complete, table))
            return completee;
    }
    // a first line that reproduces only part of a header: the lowest code wins
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].contains(ligne, Qt::CaseSensitive))
            return int(i);
    return std::nullopt;
}

Reconnaissance TypePremiereLigne(QStringView premiereLigne) {
    if (premiereLigne.isEmpty())
        return {};
    const QString ligne = SansGuillemets(premiereLigne);
    for (const auto& [séparateur, table] :
         {std::pair{u";", &EntetesConnues()}, std::pair{u",", &EntetesVirgule()}}) {
        if (const auto index = IndexEntete(séparateur, ligne, *table))
            return {TypeExtraction(*index), QString::fromUtf16(séparateur)};
    }
    return {};
}

Reconnaissance TypeFichier(const QString& nomFichier) {
    const QFileInfo info(nomFichier);
    if (nomFichier.isEmpty() || !info.exists() || info.isDir())
        return {};
    // only the first line counts: a large extraction is not read whole for it
    const std::optional<QString> premiere = ChargerPremiereLigne(nomFichier);
    if (!premiere)
        throw ErreurIndex(0);
    const Reconnaissance lue = TypePremiereLigne(*premiere);
    if (lue.reconnue())
        return lue;
    // Saved again by a spreadsheet or an editor: UTF-8 without a mark. Only a header known
    // that way, in a file that is UTF-8 throughout, makes it so.
    const std::optional<QString> utf8 = ChargerPremiereLigneUtf8(nomFichier);
    if (!utf8)
        return lue;
    const Reconnaissance enUtf8 = TypePremiereLigne(*utf8);
    if (enUtf8.reconnue() && FichierUtf8SansMarque(nomFichier))
        return enUtf8;
    return lue;
}

Lignes ChargerExtraction(const QString& chemin) {
    Lignes lignes = ChargerLignes(chemin);
    if (lignes.empty() || TypePremiereLigne(lignes[0]).reconnue())
        return lignes;
    std::optional<Lignes> utf8 = ChargerLignesUtf8(chemin);
    if (utf8 && !utf8->empty() && TypePremiereLigne((*utf8)[0]).reconnue())
        return std::move(*utf8);
    return lignes;
}

} // namespace onde
