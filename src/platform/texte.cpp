#include "platform/texte.h"

namespace onde {

bool MemeTexteSansCasse(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString MinusculesAscii(QStringView texte) {
    QString resultat = texte.toString();
    for (QChar& c : resultat)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return resultat;
}

std::optional<EntierLu> LireEntier(QStringView texte, bool prefixeX) {
    EntierLu lu;
    if (texte.startsWith(u'+') || texte.startsWith(u'-')) {
        lu.negatif = texte.front() == u'-';
        texte = texte.sliced(1);
    }
    if (texte.startsWith(u"0x", Qt::CaseInsensitive)) {
        lu.hexadecimal = true;
        texte = texte.sliced(2);
    } else if (texte.startsWith(u'$') ||
               (prefixeX && texte.startsWith(u"x", Qt::CaseInsensitive))) {
        lu.hexadecimal = true;
        texte = texte.sliced(1);
    }
    if (texte.isEmpty())
        return std::nullopt;
    // Qt's conversion also takes blanks, a sign or a prefix of its own: only digits may
    // reach it.
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        const bool chiffre =
            (u >= u'0' && u <= u'9') ||
            (lu.hexadecimal && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
        if (!chiffre)
            return std::nullopt;
    }
    bool ok = false;
    lu.valeurAbsolue = texte.toULongLong(&ok, lu.hexadecimal ? 16 : 10);
    if (!ok)
        return std::nullopt;
    return lu;
}

} // namespace onde
