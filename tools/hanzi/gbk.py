"""GBK codes of every BMP code point, as glibc's "GBK" converter gives them.

The program looks characters up by the code the device's GBK encoder would
write, so the codes come from the C library's converter itself (never from
GB18030, which maps more code points and would give readings to characters
the encoder rejects).
"""
import ctypes
import ctypes.util

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p,
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
_libc.iconv_close.argtypes = [ctypes.c_void_p]

_FAILED = ctypes.c_size_t(-1).value


def _encode_all(target):
    cd = _libc.iconv_open(target.encode(), b"UTF-16LE")
    if cd is None or cd == ctypes.c_void_p(-1).value:
        raise SystemExit(f"iconv cannot convert to {target}")
    out = {}
    try:
        for unit in range(0x10000):
            src = ctypes.create_string_buffer(unit.to_bytes(2, "little"), 2)
            dst = ctypes.create_string_buffer(8)
            inp = ctypes.c_char_p(ctypes.addressof(src))
            inleft = ctypes.c_size_t(2)
            outp = ctypes.c_char_p(ctypes.addressof(dst))
            outleft = ctypes.c_size_t(8)
            _libc.iconv(cd, None, None, None, None)
            if _libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft),
                           ctypes.byref(outp), ctypes.byref(outleft)) == _FAILED:
                continue
            _libc.iconv(cd, None, None, ctypes.byref(outp), ctypes.byref(outleft))
            written = dst.raw[:8 - outleft.value]
            if written:
                out[unit] = written
    finally:
        _libc.iconv_close(cd)
    return out


def gbk_codes():
    """unit -> GBK code (two bytes big-endian, or the single byte)."""
    codes = {}
    for unit, data in _encode_all("GBK").items():
        codes[unit] = int.from_bytes(data[:2], "big") if len(data) >= 2 else data[0]
    return codes


def gb2312_units():
    """The units of GB 2312 (glibc's EUC-CN), used to classify the pair table."""
    return {unit for unit, data in _encode_all("EUC-CN").items() if len(data) == 2}
