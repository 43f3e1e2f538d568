"""Archives the -z tests write themselves, byte by byte where no packaged tool writes what they
need: a zip of stored members with or without the UTF-8 flag (a Japanese Windows zip's name bytes
as given), and an lha archive of level 0 (no lha writer is packaged)."""
import struct
import zlib


def stored_zip(members):
    """members: (name bytes, utf8 flag, content[, spoil]) -> a zip of stored members; a spoilt
    member's last byte differs from the one its CRC was made of."""
    out, central = b'', b''
    for name, utf8, content, *rest in members:
        spoil = bool(rest and rest[0])
        crc, flags, offset = zlib.crc32(content), (0x800 if utf8 else 0), len(out)
        data = content if not spoil else content[:-1] + bytes([content[-1] ^ 1])
        head = struct.pack('<HHHHHIII', 20, flags, 0, 0, 0, crc, len(content), len(content))
        out += b'PK\x03\x04' + head + struct.pack('<HH', len(name), 0) + name + data
        central += (b'PK\x01\x02' + struct.pack('<H', 20) + head +
                    struct.pack('<HHHHHII', len(name), 0, 0, 0, 0, 0, offset) + name)
    return out + central + b'PK\x05\x06' + struct.pack('<HHHHIIH', 0, 0, len(members), len(members),
                                                       len(central), len(out), 0)


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def stored_lzh(members):
    """members: (name bytes as stored, folders separated by backslashes; content) -> a level-0
    lha archive of stored (-lh0-) members."""
    archive = b''
    for name, content in members:
        body = (b'-lh0-' + struct.pack('<IIIBB', len(content), len(content), 0, 0x20, 0) +
                bytes([len(name)]) + name + struct.pack('<H', crc16(content)))
        archive += bytes([len(body), sum(body) & 0xFF]) + body + content
    return archive + b'\0'
