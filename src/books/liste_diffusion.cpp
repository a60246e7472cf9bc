#include "books/liste_diffusion.h"

namespace onde {

namespace {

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

} // namespace

bool AjouterMembre(std::initializer_list<QStringView> ligne, EcrivainLignes& membres,
                   TextesMembre& textes) {
    if (!CommencePar(ligne, u"dn:"))
        return false;
    bool arobase = false;
    for (QStringView morceau : ligne)
        arobase = arobase || morceau.contains(u'@');
    if (!arobase)
        return false;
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
