#include "settings/settingcipher.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cstdio>
#include <mcrypt.h>

namespace {

constexpr int kBlockSize = 8;
constexpr int kMaxKeyCharacters = 32;

// The key bytes are the first n bytes of the first n UTF-16 code units (little-endian), n
// being the number of characters: older versions keyed the cipher this way.
QByteArray keyBytes(const QString &key)
{
    const QString head = key.left(kMaxKeyCharacters);
    QByteArray bytes;
    bytes.reserve(head.size());
    for (int i = 0; i < head.size(); ++i) {
        const ushort unit = head.at(i / 2).unicode();
        bytes.append(char(i % 2 == 0 ? unit & 0xff : unit >> 8));
    }
    return bytes;
}

enum class Direction { Encrypt, Decrypt };

// Runs Blowfish over the whole blocks of data; a partial tail block is left as it is.
bool transform(QByteArray &data, const QString &key, Direction direction)
{
    QByteArray keyData = keyBytes(key);
    if (keyData.isEmpty()) {
        std::fputs("blowfish: the key is empty\n", stderr);
        return false;
    }
    MCRYPT td = mcrypt_module_open(const_cast<char *>("blowfish"), nullptr,
                                   const_cast<char *>("ecb"), nullptr);
    if (td == MCRYPT_FAILED) {
        std::fputs("blowfish: cannot load the cipher module\n", stderr);
        return false;
    }
    // ECB ignores the vector, but the library wants one of the cipher's size.
    QByteArray iv(mcrypt_enc_get_iv_size(td), Qt::Uninitialized);
    for (char &byte : iv)
        byte = char(QRandomGenerator::global()->bounded(256));

    const int result = mcrypt_generic_init(td, keyData.data(), keyData.size(), iv.data());
    if (result < 0) {
        mcrypt_perror(result);
        mcrypt_module_close(td);
        return false;
    }
    const int wholeBlocks = data.size() - data.size() % kBlockSize;
    if (wholeBlocks > 0) {
        if (direction == Direction::Encrypt)
            mcrypt_generic(td, data.data(), wholeBlocks);
        else
            mdecrypt_generic(td, data.data(), wholeBlocks);
    }
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return true;
}

} // namespace

QString SettingCipher::encrypt(const QString &text, const QString &key)
{
    // Nothing to hide: no cipher, and no complaint about a missing key (logged out).
    if (text.isEmpty())
        return QStringLiteral("");
    QByteArray data = text.toUtf8();
    const int tail = data.size() % kBlockSize;
    if (tail != 0)
        data.append(kBlockSize - tail, '\0');
    if (!transform(data, key, Direction::Encrypt))
        return QString();
    return QString::fromLatin1(data.toBase64());
}

QString SettingCipher::decrypt(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return QString();
    QByteArray data = QByteArray::fromBase64(text.toLatin1());
    if (!transform(data, key, Direction::Decrypt))
        return QString();
    const int end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}
