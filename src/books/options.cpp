#include "books/options.h"

#include "platform/texte.h"

#include <limits>
#include <mutex>

namespace onde {

FormatCarnet FormatDeExtension(QStringView extension) {
    return MinusculesAscii(extension) == u".ldif" ? FormatCarnet::Ldif : FormatCarnet::VCard;
}

QDateTime HeureLocale() {
    // Asking the system for the local time stats the zone file each time (microseconds,
    // paid once per entry of a book); the UTC clock is cheap. The offset from UTC only
    // changes on a whole second, so it is asked again only when the second changes.
    thread_local qint64 secondeConnue = std::numeric_limits<qint64>::min();
    thread_local int decalage = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 seconde = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (seconde != secondeConnue) {
        // Qt reads the C library's shared time-zone state without a lock of its own
        // (its source says so): one thread at a time.
        static std::mutex verrou;
        const std::lock_guard garde(verrou);
        decalage = QDateTime::fromSecsSinceEpoch(seconde, Qt::LocalTime).offsetFromUtc();
        secondeConnue = seconde;
    }
    // The local wall clock of that instant.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, decalage);
}

} // namespace onde
