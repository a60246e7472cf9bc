#include "books/liste_diffusion.h"

#include "platform/texte.h"

#include <QVarLengthArray>

#include <algorithm>

namespace onde {

namespace {

// The place of `c` in `m` from `depuis` on, or -1: the pieces are short, and a plain loop
// beats the library's call for them.
qsizetype Position(QStringView m, char16_t c, qsizetype depuis = 0) {
    const char16_t* d = m.utf16();
    const char16_t* trouve = std::find(d + depuis, d + m.size(), c);
    return trouve == d + m.size() ? -1 : trouve - d;
}

// Whether the pieces, joined, begin with `debut`; no string is built for it.
bool CommencePar(std::initializer_list<QStringView> morceaux, QStringView debut) {
    qsizetype vu = 0;
    for (QStringView morceau : morceaux) {
        for (qsizetype i = 0; i < morceau.size(); ++i) {
            if (morceau[i] != debut[vu])
                return false;
            if (++vu == debut.size())
                return true;
        }
    }
    return false;
}

// Whether "dn:" stands in the joined pieces anywhere but at their start, a piece's seam
// included.
bool DnAilleurs(std::initializer_list<QStringView> morceaux) {
    // the two characters before the piece, the last one first
    char16_t avant1 = 0;
    char16_t avant2 = 0;
    qsizetype vu = 0;
    for (QStringView m : morceaux) {
        for (qsizetype i = Position(m, u':'); i >= 0; i = Position(m, u':', i + 1)) {
            const char16_t c1 = i >= 1 ? m[i - 1].unicode() : avant1;
            const char16_t c2 = i >= 2 ? m[i - 2].unicode() : i == 1 ? avant1 : avant2;
            if (c2 == u'd' && c1 == u'n' && vu + i != 2)
                return true;
        }
        if (m.size() >= 2) {
            avant2 = m[m.size() - 2].unicode();
            avant1 = m.back().unicode();
        } else if (m.size() == 1) {
            avant2 = avant1;
            avant1 = m.front().unicode();
        }
        vu += m.size();
    }
    return false;
}

} // namespace

bool AjouterMembre(std::initializer_list<QStringView> ligne, EcrivainLignes& membres,
                   TextesMembre& textes) {
    if (!CommencePar(ligne, u"dn:"))
        return false;
    bool arobase = false;
    for (QStringView morceau : ligne)
        arobase = arobase || Position(morceau, u'@') >= 0;
    if (!arobase)
        return false;
    if (!DnAilleurs(ligne)) {
        // the usual line: only its leading "dn:" changes, the pieces are written as they are
        QVarLengthArray<QStringView, 8> membre{Litteral(u"member:")};
        qsizetype aSauter = 3;
        for (QStringView morceau : ligne) {
            const qsizetype saute = qMin(aSauter, morceau.size());
            aSauter -= saute;
            if (morceau.size() > saute)
                membre.append(morceau.sliced(saute));
        }
        membres.ecrireLigne(std::span<const QStringView>(membre.constData(), membre.size()));
        return true;
    }
    // The line with every "dn:" turned into "member:", in texts that keep their memory.
    QString& texte = textes.ligne;
    texte.resize(0);
    for (QStringView morceau : ligne)
        texte.append(morceau);
    QString& membre = textes.membre;
    membre.resize(0);
    const char16_t* d = reinterpret_cast<const char16_t*>(texte.utf16());
    const qsizetype n = texte.size();
    qsizetype depuis = 0;
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if (d[i] == u'd' && d[i + 1] == u'n' && d[i + 2] == u':') {
            membre.append(QStringView(d + depuis, i - depuis)).append(u"member:");
            depuis = i + 3;
            i += 2;
        }
    }
    membre.append(QStringView(d + depuis, n - depuis));
    membres.ecrireLigne(membre);
    return true;
}

QByteArray EnteteListeDiffusion(Encodage encodage, const QString& nomListe) {
    EcrivainLignes tete(encodage);
    tete.ecrireLigne({u"dn: cn=", nomListe});
    tete.ecrireLigne(u"objectclass: top");
    tete.ecrireLigne(u"objectclass: groupOfNames");
    tete.ecrireLigne({u"cn: ", nomListe});
    return tete.prendre();
}

QByteArray EcrireListeDiffusion(Encodage encodage, const QString& nomListe,
                                QByteArrayView membres) {
    QByteArray octets = EnteteListeDiffusion(encodage, nomListe);
    octets.append(membres);
    octets.append("\r\n");
    return octets;
}

} // namespace onde
