#pragma once

#include <QByteArrayView>
#include <QString>

namespace onde {

// The version text from the head of a Windows version block (VS_VERSIONINFO and its
// VS_FIXEDFILEINFO, at least 56 bytes): "major.minor.release", or the empty text when
// the block is too short or its value is not a fixed file information of 52 bytes.
QString VersionDuBloc(QByteArrayView bloc);

// The program's version: under Windows the executable's version block when the build gave
// it one, else the version it was built as.
QString VersionDuProgramme();

} // namespace onde
