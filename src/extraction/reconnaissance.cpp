#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <QFileInfo>

namespace onde {

namespace {

const TableEntetes& EntetesVirgule() {
    static const TableEntetes table = [] {
        TableEntetes t = EntetesConnues();
        for (QString& entete : t)
            entete.replace(u';', u',');
        return t;
    }();
    return table;
}

} // namespace

int CompareEntete(QStringView candidat, const TableEntetes& table, QStringView separateur,
                  QString& unSéparateur) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (candidat.compare(table[i], Qt::CaseInsensitive) == 0) {
            unSéparateur = separateur.toString();
            return int(i);
        }
    }
    return -1;
}

int IndexEntete(QStringView separateur, QStringView ligne, const TableEntetes& table,
                QString& unSéparateur) {
    if (separateur.isEmpty() || !ligne.contains(separateur))
        return -1;
    int resultat = CompareEntete(ligne, table, separateur, unSéparateur);
    if (resultat == -1 && !ligne.endsWith(separateur)) {
        QString complete;
        complete.reserve(ligne.size() + separateur.size());
        complete.append(ligne).append(separateur);
        resultat = CompareEntete(complete, table, separateur, unSéparateur);
    }
    if (resultat == -1) {
        // a first line that reproduces only part of a header: the lowest code wins
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].contains(ligne, Qt::CaseSensitive)) {
                unSéparateur = separateur.toString();
                return int(i);
            }
        }
    }
    return resultat;
}

int TypePremiereLigne(QStringView premiereLigne, QString& unSéparateur) {
    if (premiereLigne.isEmpty())
        return ExtractionInconnue;
    const QString ligne = SansGuillemets(premiereLigne);
    int resultat = IndexEntete(u";", ligne, EntetesConnues(), unSéparateur);
    if (resultat == -1)
        resultat = IndexEntete(u",", ligne, EntetesVirgule(), unSéparateur);
    return resultat;
}

int TypeFichier(const QString& nomFichier, QString& unSéparateur) {
    const QFileInfo info(nomFichier);
    if (nomFichier.isEmpty() || !info.exists() || info.isDir())
        return ExtractionInconnue;
    // only the first line counts: a large extraction is not read whole for it
    const std::optional<QString> premiere = ChargerPremiereLigne(nomFichier);
    if (!premiere)
        throw ErreurIndex(0);
    return TypePremiereLigne(*premiere, unSéparateur);
}

} // namespace onde
