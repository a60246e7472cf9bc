/*
 * Keeps a settings file in memory as a list of lines without their ends and searches that list
 * again at each lookup, with no table of keys to keep in step. Reads go through valeur(), which
 * finds the header with ligneSection(), then the key with ligneCle(); the typed readers convert
 * its text. The typed writers end in ecrireTexte(), which edits or inserts a line in m_lignes. The
 * disk changes only when enregistrer() passes contenu() to EnregistrerFichier(). The free
 * functions at the end help choose the folder the settings live in.
 */
#include "platform/fichier_ini.h"

#include "platform/chemins.h"
#include "platform/encodage.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"
#include "platform/texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <limits>

#ifdef Q_OS_WIN
#include <qt_windows.h>

// after windows.h, which they need
#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace onde {

namespace {

#ifdef Q_OS_WIN
const QString FinDeLigneNative = QStringLiteral("\r\n");
#else
const QString FinDeLigneNative = QStringLiteral("\n");
#endif

bool EstVide(QStringView ligne) {
    return ligne.trimmed().isEmpty();
}

bool EstCommentaire(QStringView ligne) {
    const QStringView t = ligne.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

// The name of the section a header line opens; nothing for any other line.
std::optional<QStringView> NomSection(QStringView ligne) {
    // Text after the "]" is ignored: "[ Son ] x" gives "Son". "[]" is still a header, with an
    // empty name. The view returned points into `ligne`, which must outlive it.
    const QStringView t = ligne.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype fin = t.indexOf(u']');
    if (fin < 0)
        return std::nullopt;
    return t.mid(1, fin - 1).trimmed();
}

// Position of the "=" of a key line; -1 for a header, a comment, a line without "="
// or a line without a name before its "=".
qsizetype PositionEgal(QStringView ligne) {
    // The header test comes before the search for "=", or "[a=b]" would pass for a key.
    if (EstCommentaire(ligne) || NomSection(ligne))
        return -1;
    // The first "=" separates, so a value may hold others: "a=b=c" is the key "a" with the value
    // "b=c".
    const qsizetype egal = ligne.indexOf(u'=');
    if (egal < 0 || ligne.left(egal).trimmed().isEmpty())
        return -1;
    return egal;
}

// Quotes keep the spaces at the ends of a value, and a value already between quotes,
// from being lost on the next read.
QString ValeurEcrite(QStringView valeur) {
    QString texte = valeur.toString();
    texte.replace(u'\r', u' ');
    texte.replace(u'\n', u' ');
    // valeur() removes one pair of quotes, so a text already between quotes gets a second pair to
    // come back unchanged. A lone quote is left bare: valeur() needs two characters to see a pair.
    const bool entreGuillemets = texte.size() >= 2 && texte.front() == u'"' && texte.back() == u'"';
    if (!texte.isEmpty() && (texte.front().isSpace() || texte.back().isSpace() || entreGuillemets))
        return u'"' + texte + u'"';
    return texte;
}

std::optional<int> Entier(QStringView texte) {
    const std::optional<EntierLu> lu = LireEntier(texte.trimmed());
    // The negative side reaches one further: 2147483648 is accepted behind a minus sign,
    // 2147483647 at most without one.
    const quint64 limite = quint64(std::numeric_limits<int>::max()) + (lu && lu->negatif ? 1 : 0);
    if (!lu || lu->valeurAbsolue > limite)
        return std::nullopt;
    // Negated as qint64, since 2147483648 does not fit in an int before it takes its sign.
    return int(lu->negatif ? -qint64(lu->valeurAbsolue) : qint64(lu->valeurAbsolue));
}

} // namespace

FichierIni::FichierIni(QString chemin) : m_chemin(std::move(chemin)) {
    // Stays in use when the file is missing, unreadable or has no line end.
    m_finDeLigne = FinDeLigneNative;
    QFile fichier(m_chemin);
    if (!fichier.exists())
        return;
    if (!fichier.open(QIODevice::ReadOnly)) {
        m_illisible = true;
        return;
    }
    QByteArray octets = fichier.readAll();
    // readAll() returns what it got even when it fails midway; without this test a truncated file
    // could be saved over the whole one.
    if (fichier.error() != QFileDevice::NoError) {
        m_illisible = true;
        return;
    }
    if (octets.startsWith(BomUtf8)) {
        m_bom = true;
        octets.remove(0, 3);
    }
    // Stateless makes a sequence cut short at the end of the file count as an error, instead of
    // being held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8.decode(octets);
    // Only the reading is in ANSI: contenu() encodes in UTF-8, so the next save converts the file.
    if (utf8.hasError())
        texte = DecoderAnsi(octets);

    // The first line end found is the one written back.
    const qsizetype fin = FinDeLigne(texte);
    // One line end serves for the whole file: a file that mixes them comes out uniform after a
    // save.
    if (fin < texte.size()) {
        if (texte[fin] == u'\n')
            m_finDeLigne = QStringLiteral("\n");
        else
            m_finDeLigne = fin + 1 < texte.size() && texte[fin + 1] == u'\n'
                               ? QStringLiteral("\r\n")
                               : QStringLiteral("\r");
    }
    PourChaqueLigne(texte, [&](qsizetype debut, qsizetype longueur) {
        m_lignes.append(texte.mid(debut, longueur));
    });
}

// Keys placed before the first header belong to no section and cannot be reached.
qsizetype FichierIni::ligneSection(QStringView section) const {
    for (qsizetype i = 0; i < m_lignes.size(); ++i) {
        const auto nom = NomSection(m_lignes[i]);
        if (nom && MemeTexteSansCasse(*nom, section))
            return i;
    }
    return -1;
}

// The search stops at the next header, even one of the same name, so keys under a repeated section
// are not seen. A commented-out key does not match, as PositionEgal() gives -1 for it.
qsizetype FichierIni::ligneCle(qsizetype entete, QStringView cle) const {
    for (qsizetype i = entete + 1; i < m_lignes.size(); ++i) {
        const QString& ligne = m_lignes[i];
        if (NomSection(ligne))
            break;
        const qsizetype egal = PositionEgal(ligne);
        if (egal >= 0 && MemeTexteSansCasse(QStringView(ligne).left(egal).trimmed(), cle))
            return i;
    }
    return -1;
}

std::optional<QString> FichierIni::valeur(QStringView section, QStringView cle) const {
    const qsizetype entete = ligneSection(section);
    if (entete < 0)
        return std::nullopt;
    const qsizetype i = ligneCle(entete, cle);
    if (i < 0)
        return std::nullopt;
    const QString& ligne = m_lignes[i];
    // PositionEgal() cannot be -1 here, as ligneCle() returns only lines where it found a name and
    // its "=". What follows the value on the line is part of it: "a=1 ; x" gives "1 ; x".
    QStringView v = QStringView(ligne).mid(PositionEgal(ligne) + 1).trimmed();
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    // A key with nothing after its "=" gives an empty text, not nullopt: contientCle() is then
    // true and lireTexte() does not use `defaut`.
    return v.toString();
}

bool FichierIni::contientCle(QStringView section, QStringView cle) const {
    return valeur(section, cle).has_value();
}

QString FichierIni::lireTexte(QStringView section, QStringView cle, const QString& defaut) const {
    auto v = valeur(section, cle);
    if (!v)
        return defaut;
    if (v->size() > LongueurMaxTexte) {
        // never leave half of a surrogate pair at the end
        qsizetype longueur = LongueurMaxTexte;
        if ((*v)[longueur - 1].isHighSurrogate())
            --longueur;
        v->truncate(longueur);
    }
    return *v;
}

int FichierIni::lireEntier(QStringView section, QStringView cle, int defaut) const {
    const auto v = valeur(section, cle);
    if (!v)
        return defaut;
    return Entier(*v).value_or(defaut);
}

bool FichierIni::lireBooleen(QStringView section, QStringView cle, bool defaut) const {
    // The default passes through as 1 or 0, so a missing key and a value that is no integer both
    // come back as `defaut`.
    return lireEntier(section, cle, defaut ? 1 : 0) != 0;
}

void FichierIni::ecrireTexte(QStringView section, QStringView cle, QStringView valeur) {
    const QString texte = ValeurEcrite(valeur);
    qsizetype entete = ligneSection(section);
    if (entete < 0) {
        if (!m_lignes.isEmpty() && !EstVide(m_lignes.back()))
            m_lignes.append(QString());
        m_lignes.append(u'[' + section.toString() + u']');
        m_lignes.append(cle.toString() + u'=' + texte);
        return;
    }
    const qsizetype i = ligneCle(entete, cle);
    if (i >= 0) {
        // the name and the spacing around "=" stay as the file had them
        QString& ligne = m_lignes[i];
        // With "Volume = 3" and a new value 5, the "=" is at 7 and the value starts at 9: the
        // first nine characters stay, giving "Volume = 5".
        qsizetype debutValeur = PositionEgal(ligne) + 1;
        while (debutValeur < ligne.size() && ligne[debutValeur].isSpace())
            ++debutValeur;
        ligne = ligne.left(debutValeur) + texte;
        return;
    }
    // After the section's last meaningful line: the blank lines and comments after it
    // lead to the next section.
    qsizetype apres = entete;
    for (qsizetype j = entete + 1; j < m_lignes.size() && !NomSection(m_lignes[j]); ++j) {
        if (!EstVide(m_lignes[j]) && !EstCommentaire(m_lignes[j]))
            apres = j;
    }
    m_lignes.insert(apres + 1, cle.toString() + u'=' + texte);
}

void FichierIni::ecrireEntier(QStringView section, QStringView cle, int valeur) {
    // Always decimal: a value the file had as "0x10" becomes "16" when 16 is written.
    ecrireTexte(section, cle, QString::number(valeur));
}

void FichierIni::ecrireBooleen(QStringView section, QStringView cle, bool valeur) {
    ecrireTexte(section, cle, valeur ? u"1" : u"0");
}

QByteArray FichierIni::contenu() const {
    QByteArray octets;
    if (m_bom)
        octets.append(BomUtf8);
    for (const QString& ligne : m_lignes) {
        octets.append(ligne.toUtf8());
        octets.append(m_finDeLigne.toUtf8());
    }
    return octets;
}

void FichierIni::enregistrer() const {
    // Builds the error without throwing it, so that both failure paths give the same message.
    const auto echec = [this] {
        return ErreurFichier(
            QStringLiteral("Impossible d'écrire dans %1").arg(QDir::toNativeSeparators(m_chemin)));
    };
    // A file that could not be read must not be replaced by what little we know of it.
    if (m_illisible)
        throw echec();
    try {
        EnregistrerFichier(m_chemin, contenu());
    } catch (const ErreurFichier&) {
        throw echec();
    }
}

QString CheminFichierIni(const QString& executable, bool dossierInscriptible,
                         const QString& dossierUtilisateur) {
    const QFileInfo info(executable);
    QString nom = info.fileName();
    // Only the last extension goes, with its dot: "onde.v2.exe" gives "onde.v2.ini".
    if (!info.suffix().isEmpty())
        nom.chop(info.suffix().size() + 1);
    nom += QStringLiteral(".ini");
    return JoindreChemin(dossierInscriptible ? info.path() : dossierUtilisateur, nom);
}

bool DossierInscriptible(const QString& dossier) {
    // The X's are replaced to form an unused name, so no existing file is touched; the trial file
    // is removed when `essai` is destroyed.
    QTemporaryFile essai(JoindreChemin(dossier, QStringLiteral(".essai-XXXXXX")));
    return essai.open();
}

bool DossierSysteme(const QString& dossier) {
#ifdef Q_OS_WIN
    // cleanPath() leaves "/" as the separator and no trailing one, the form the comparisons below
    // rely on.
    const QString chemin = QDir::cleanPath(QDir(dossier).absolutePath());
    for (const KNOWNFOLDERID& id :
         {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_Windows}) {
        PWSTR texte = nullptr;
        const bool trouve = SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &texte));
        const QString racine =
            trouve ? QDir::cleanPath(QDir::fromNativeSeparators(QString::fromWCharArray(texte)))
                   : QString();
        // The system allocates the text and the caller frees it, even after a failure; `racine`
        // already holds its own copy.
        CoTaskMemFree(texte);
        // An empty root must be skipped: with "/" added, it would match any path that starts with
        // "/", such as a network share.
        if (racine.isEmpty())
            continue;
        // The added "/" keeps "C:/Program Files Perso" from passing for a folder inside
        // "C:/Program Files".
        if (chemin.compare(racine, Qt::CaseInsensitive) == 0 ||
            chemin.startsWith(racine + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
#else
    // Links are resolved first, so a link elsewhere that leads into /usr is recognised. The result
    // is empty for a folder that does not exist, hence the fallback on the plain absolute path.
    QString chemin = QFileInfo(dossier).canonicalFilePath();
    if (chemin.isEmpty())
        chemin = QDir::cleanPath(QDir(dossier).absolutePath());
    for (const QLatin1String racine :
         {QLatin1String("/usr"), QLatin1String("/bin"), QLatin1String("/sbin")}) {
        // Subfolders count at any depth, "/usr/local/bin" included, but "/usrdata" does not.
        if (chemin == racine || chemin.startsWith(racine + QLatin1Char('/')))
            return true;
    }
    return false;
#endif
}

} // namespace onde
