#include "extraction/telephone.h"

#include <QStringView>

namespace onde {

namespace {

// The digits in pairs, a blank between two.
QString EnPaires(QStringView chiffres) {
    QString paires;
    for (qsizetype i = 0; i < chiffres.size(); i += 2) {
        if (i > 0)
            paires += QLatin1Char(' ');
        paires += chiffres.mid(i, 2);
    }
    return paires;
}

} // namespace

QString TelephoneEnPaires(const QString& téléphone) {
    // the digits, the blanks, dots and dashes between them left out
    QString chiffres;
    bool international = false;
    for (qsizetype i = 0; i < téléphone.size(); ++i) {
        const QChar c = téléphone[i];
        if (c.isSpace() || c == u'.' || c == u'-')
            continue;
        if (c == u'+' && chiffres.isEmpty() && !international) {
            international = true;
            continue;
        }
        // the trunk 0 that some write after the country code: "+33 (0)6…"
        if (c == u'(' && international && chiffres == u"33" &&
            QStringView(téléphone).mid(i, 3) == u"(0)") {
            i += 2;
            continue;
        }
        if (c < u'0' || c > u'9')
            return téléphone;
        chiffres += c;
    }
    if (international) {
        if (chiffres.size() != 11 || !chiffres.startsWith(u"33") || chiffres[2] == u'0')
            return téléphone;
        return QStringLiteral("+33 ") + chiffres[2] + QLatin1Char(' ') +
               EnPaires(QStringView(chiffres).mid(3));
    }
    if (chiffres.size() != 10 || chiffres[0] != u'0')
        return téléphone;
    return EnPaires(chiffres);
}

} // namespace onde
