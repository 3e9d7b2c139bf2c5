#include "ConfigLocation.h"

#include "Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {

QString configFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("PELMORA_CONFIG_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString beside = QCoreApplication::applicationDirPath();
    if (::access(QFile::encodeName(beside).constData(), W_OK) == 0)
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/pelmora";
}

} // namespace

std::string ConfigFilePath(const std::string &extension)
{
    const QString folder = configFolder();
    QDir().mkpath(folder);
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return ToBytes(folder + "/" + (base.isEmpty() ? QStringLiteral("pelmora") : base)) + extension;
}
