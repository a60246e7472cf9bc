#include "books/options.h"

namespace onde {

QDateTime HeureLocale() {
    return QDateTime::currentDateTime();
}

} // namespace onde
