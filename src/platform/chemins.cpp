/*
 * Cuts, builds, cleans and compares file paths. The functions that cut a path share one search for
 * its last separator, so folder part and name part always join back into the path given. Name
 * cleaning works on the text alone and gives the same result on each platform, while the
 * separators and the comparison key follow the system. CheminResolu asks the disk what a path
 * leads to, and MemeFichier builds on it; FichiersIdentiques compares the texts as they were
 * written.
 */
#include "platform/chemins.h"

#include "platform/texte.h"

#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace onde {

namespace {

QString Concatener(QStringView a, QStringView b, QStringView c = {}) {
    QString r;
    r.reserve(a.size() + b.size() + c.size());
    r.append(a).append(b).append(c);
    return r;
}

// Gives -1 when there is no separator, which the callers count on: adding 1 gives 0, so the folder
// part comes out empty and the name part is the whole text.
qsizetype DernierSeparateur(QStringView chemin) {
    for (qsizetype i = chemin.size() - 1; i >= 0; --i)
        if (EstSeparateurDossier(chemin[i]))
            return i;
    return -1;
}

char16_t MinusculeAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Only `texte` is folded, so `mot` must be given in lower case. Folding ASCII alone keeps the
// match independent of the user's locale.
bool MemeMotAscii(QStringView texte, std::u16string_view mot) {
    if (texte.size() != qsizetype(mot.size()))
        return false;
    for (qsizetype i = 0; i < texte.size(); ++i)
        if (MinusculeAscii(texte[i].unicode()) != mot[size_t(i)])
            return false;
    return true;
}

// Where the device name that `nom` stands for ends; -1 when it stands for none. Windows
// reads a name up to its first dot, trailing spaces dropped: "NUL.txt" and "con .a" are
// devices, and opening them reaches the device, not a file.
qsizetype FinNomDePeripherique(QStringView nom) {
    qsizetype fin = nom.indexOf(u'.');
    if (fin < 0)
        fin = nom.size();
    // For "con .a" the dot is at 4 and the space before it brings `fin` down to 3, leaving "con"
    // to compare.
    while (fin > 0 && nom[fin - 1] == u' ')
        --fin;
    const QStringView base = nom.left(fin);
    for (const std::u16string_view mot : {u"con", u"prn", u"aux", u"nul"})
        if (MemeMotAscii(base, mot))
            return fin;
    if (base.size() == 4 &&
        (MemeMotAscii(base.left(3), u"com") || MemeMotAscii(base.left(3), u"lpt"))) {
        // Windows counts the superscript digits too
        const char16_t chiffre = base[3].unicode();
        if ((chiffre >= u'0' && chiffre <= u'9') || chiffre == u'\u00B9' || chiffre == u'\u00B2' ||
            chiffre == u'\u00B3')
            return fin;
    }
    return -1;
}

} // namespace

bool EstSeparateurDossier(QChar c) {
#ifdef Q_OS_WIN
    return c == u'\\' || c == u':';
#else
    return c == u'/';
#endif
}

QString PartieDossier(QStringView chemin) {
    return chemin.left(DernierSeparateur(chemin) + 1).toString();
}

QString PartieNom(QStringView chemin) {
    return chemin.mid(DernierSeparateur(chemin) + 1).toString();
}

QString PartieExtension(QStringView chemin) {
    const QStringView nom = chemin.mid(DernierSeparateur(chemin) + 1);
    // The dot is looked for in the name alone, so one in a folder's name does not count. A name
    // such as ".profil" is all extension.
    const qsizetype point = nom.lastIndexOf(u'.');
    return point < 0 ? QString() : nom.mid(point).toString();
}

QString ChangerExtension(QStringView chemin, QStringView extension) {
    const qsizetype debutNom = DernierSeparateur(chemin) + 1;
    const qsizetype point = chemin.mid(debutNom).lastIndexOf(u'.');
    // `point` counts from the start of the name, hence the sum: "a.b/c.txt" has its name at 4 and
    // the dot at 1 in it, so the first 5 characters, "a.b/c", are kept.
    const QStringView base = point < 0 ? chemin : chemin.left(debutNom + point);
    return Concatener(base, extension);
}

QString NomDeFichierSur(QStringView nom) {
    return NomDeFichierSur(nom.toString());
}

QString NomDeFichierSur(QString resultat) {
    for (QChar& c : resultat) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'<' || u == u'>' || u == u':' || u == u'"' || u == u'/' ||
            u == u'\\' || u == u'|' || u == u'?' || u == u'*')
            c = u'_';
    }
    // The "_" goes right after the device word, before any space or dot: "con .a" becomes "con_
    // .a". Put at the end, it would leave the part before the dot a device name.
    if (const qsizetype fin = FinNomDePeripherique(resultat); fin >= 0)
        resultat.insert(fin, u'_');
    return resultat;
}

QString JoindreChemin(const QString& dossier, const QString& nom) {
    if (dossier.isEmpty())
        return nom;
    return QDir::toNativeSeparators(QDir(dossier).filePath(nom));
}

QString CheminAbsolu(const QString& chemin, const QString& dossier) {
    // An empty path stays empty, so that "no path" does not turn into the folder itself.
    if (chemin.isEmpty())
        return chemin;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(dossier).absoluteFilePath(chemin)));
}

QString CheminResolu(const QString& chemin) {
    const QFileInfo info(chemin);
    QString canonique = info.canonicalFilePath();
    // Qt gives an empty canonical path for a file that does not exist. When the folder is missing
    // too, the absolute path is used with no link resolved.
    if (canonique.isEmpty()) {
        // a file still to be made: its folder resolved, its name as given
        const QString dossier = QFileInfo(info.absolutePath()).canonicalFilePath();
        canonique =
            dossier.isEmpty() ? info.absoluteFilePath() : QDir(dossier).filePath(info.fileName());
    }
    return QDir::toNativeSeparators(QDir::cleanPath(canonique));
}

QString CleNomDeFichier(const QString& nom) {
#ifdef Q_OS_WIN
    return nom.toCaseFolded();
#else
    return nom;
#endif
}

bool MemeFichier(const QString& a, const QString& b) {
    return CleNomDeFichier(CheminResolu(a)) == CleNomDeFichier(CheminResolu(b));
}

// With the source "/x/a.csv", the book "a.csv" matches by its bare name; "A.csv" does not, since
// the comparison without case takes the whole texts.
bool FichiersIdentiques(const QString& unCarnet, const QString& source) {
    if (PartieDossier(unCarnet).isEmpty() && unCarnet == PartieNom(source))
        return true;
    const QLocale locale = LocaleDuProgramme();
    return locale.toUpper(unCarnet) == locale.toUpper(source);
}

} // namespace onde
