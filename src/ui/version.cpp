/*
 * Reads the program's version from the executable's own resource under Windows, by decoding the
 * raw bytes of its version block, and otherwise gives the text fixed at build time.
 */
#include "version.h"

#include <QtEndian>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace onde {

QString VersionDuBloc(QByteArrayView bloc) {
    // The last read below takes bytes 52 to 55.
    if (bloc.size() < 56)
        return {};
    const auto* octets = reinterpret_cast<const uchar*>(bloc.data());
    if (qFromLittleEndian<quint16>(octets + 2) != 52)
        return {};
    const quint32 poidsFort = qFromLittleEndian<quint32>(octets + 48);
    const quint32 poidsFaible = qFromLittleEndian<quint32>(octets + 52);
    // Each half-word is one number: 0x00020005 and 0x00010007 give "2.5.1", the final 7 being
    // dropped.
    return QString::asprintf("%d.%d.%d", int(poidsFort >> 16), int(poidsFort & 0xFFFF),
                             int(poidsFaible >> 16));
}

QString VersionDuProgramme() {
#ifdef Q_OS_WIN
    if (HRSRC ressource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_VERSION)) {
        HGLOBAL donnees = LoadResource(nullptr, ressource);
        const void* octets = donnees ? LockResource(donnees) : nullptr;
        if (!octets)
            return {};
        // 92 is the 40 bytes before the fixed information plus its 52.
        const qsizetype taille = qMin<qsizetype>(SizeofResource(nullptr, ressource), 92);
        return VersionDuBloc(QByteArrayView(static_cast<const char*>(octets), taille));
    }
#endif
    return QStringLiteral(ONDE_VERSION);
}

} // namespace onde
