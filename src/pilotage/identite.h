#pragma once

#include <QString>

namespace onde {

// The product's name: titles the plain message box and the default error box.
inline QString TitreApplication() {
    return QStringLiteral("Convertisseur ONDE");
}

// The window title: the product's name and a subtitle.
inline QString TitreFenetre() {
    return QStringLiteral("Convertisseur ONDE – des extractions ONDE aux carnets d'adresses");
}

// The credit notice at the head of the status bar, also kept in the settings file.
inline QString NoticeCredit() {
    return QStringLiteral("Licence MIT © 2026 L'équipe du Convertisseur ONDE");
}

} // namespace onde
