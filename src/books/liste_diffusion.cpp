#include "books/liste_diffusion.h"

namespace onde {

namespace {

// Whether the pieces, joined, begin with `debut`; no string is built for it.
bool CommencePar(std::initializer_list<QStringView> morceaux, QStringView debut) {
    qsizetype vu = 0;
    for (QStringView morceau : morceaux) {
        const qsizetype n = qMin(morceau.size(), debut.size() - vu);
        if (morceau.first(n) != debut.sliced(vu, n))
            return false;
        vu += n;
        if (vu == debut.size())
            return true;
    }
    return false;
}

} // namespace

bool AjouterMembre(std::initializer_list<QStringView> ligne, EcrivainLignes& membres) {
    if (!CommencePar(ligne, u"dn:"))
        return false;
    QString texte;
    for (QStringView morceau : ligne)
        texte.append(morceau);
    if (!texte.contains(u'@'))
        return false;
    membres.ecrireLigne(texte.replace(QStringLiteral("dn:"), QStringLiteral("member:")));
    return true;
}

QByteArray EcrireListeDiffusion(Encodage encodage, const QString& nomListe,
                                const QByteArray& membres) {
    EcrivainLignes tete(encodage);
    tete.ecrireLigne({u"dn: cn=", nomListe});
    tete.ecrireLigne(u"objectclass: top");
    tete.ecrireLigne(u"objectclass: groupOfNames");
    tete.ecrireLigne({u"cn: ", nomListe});
    QByteArray octets = tete.prendre();
    octets.append(membres);
    octets.append("\r\n");
    return octets;
}

} // namespace onde
