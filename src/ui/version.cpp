/*
 * Turns raw little-endian bytes into a three-part version text.
 */
#include "version.h"

#include <QtEndian>

namespace onde {

QString VersionDuBloc(QByteArrayView bloc) {
    if (bloc.size() < 56)
        return {};
    const auto* octets = reinterpret_cast<const uchar*>(bloc.data());
    if (qFromLittleEndian<quint16>(octets + 2) != 52)
        return {};
    // Each word packs two numbers, high half first: 0x00020005 then 0x00010000 give "2.5.1".
    const quint32 poidsFort = qFromLittleEndian<quint32>(octets + 48);
    const quint32 poidsFaible = qFromLittleEndian<quint32>(octets + 52);
    return QString::asprintf("%d.%d.%d", int(poidsFort >> 16), int(poidsFort & 0xFFFF),
                             int(poidsFaible >> 16));
}

} // namespace onde
