"""Screenshots as the status-bar tests read them: the pixels of a PPM (as
grim writes it), an XWD (as xwd writes it) or an X screen's root window, a
PNG of them to look at, and the coloured boxes that the bars draw behind
their modules."""

import ctypes
import ctypes.util
import struct
import zlib


class Picture:
    """Rows of RGB bytes, three a pixel."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def save_png(self, path):
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data)))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        # Each row starts with PNG's "no filter" byte.
        data = zlib.compress(b"".join(b"\0" + row for row in self.rows))
        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
                      + chunk(b"IEND", b""))

    def box(self, colour, top, bottom):
        """The smallest rectangle (left, top, right, bottom; right and bottom
        past the end) holding every pixel of exactly that colour between the
        rows top and bottom, or None where there is none."""
        wanted = bytes(colour)
        found = None
        for y in range(top, bottom):
            row = self.rows[y]
            first = _find_pixel(row, wanted, 0)
            if first is None:
                continue
            last = first
            at = first
            while (at := _find_pixel(row, wanted, at + 1)) is not None:
                last = at
            if found is None:
                found = [first, y, last + 1, y + 1]
            else:
                found = [min(found[0], first), found[1], max(found[2], last + 1), y + 1]
        return tuple(found) if found else None

    def crop(self, box):
        left, top, right, bottom = box
        return Picture(right - left, bottom - top,
                       [row[3 * left:3 * right] for row in self.rows[top:bottom]])

    def colours(self):
        return {self.pixel(x, y) for y in range(self.height) for x in range(self.width)}

    def __eq__(self, other):
        if not isinstance(other, Picture):
            return NotImplemented
        return (self.width, self.height, self.rows) == (other.width, other.height, other.rows)


def _find_pixel(row, pixel, start):
    """The x of the first pixel at or after start that is exactly pixel."""
    at = row.find(pixel, 3 * start)
    while at != -1 and at % 3:
        at = row.find(pixel, at + 1)
    return None if at == -1 else at // 3


def read_ppm(data):
    """A binary PPM (P6) of 8-bit samples, as grim writes it."""
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    magic, width, height, depth = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or depth != 255:
        raise ValueError(f"not an 8-bit binary PPM: {magic!r}, {depth}")
    at += 1  # the one white space after the header
    stride = 3 * width
    return Picture(width, height,
                   [data[at + y * stride:at + (y + 1) * stride] for y in range(height)])


def read_xwd(data):
    """An XWD of a TrueColor screen in ZPixmap format, as xwd -root writes it."""
    header = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks, colour_entries = header[14:17], header[19]
    if pixmap_format != 2 or bits_per_pixel % 8:
        raise ValueError(f"not a ZPixmap of whole bytes: format {pixmap_format}, "
                         f"{bits_per_pixel} bits a pixel")
    size = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    start = header_size + 12 * colour_entries
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        rows.append(_rgb_row(line, width, size, order, masks, shifts))
    return Picture(width, height, rows)


def _rgb_row(line, width, size, order, masks, shifts):
    row = bytearray(3 * width)
    if all(mask == 0xFF << shift and shift % 8 == 0 for mask, shift in zip(masks, shifts)):
        # Each colour a whole byte of the pixel, as on every usual screen:
        # taken by slicing, which is what keeps a screenshot quick.
        for channel, shift in enumerate(shifts):
            byte = shift // 8 if order == "little" else size - 1 - shift // 8
            row[channel::3] = line[byte::size]
        return bytes(row)
    for x in range(width):
        value = int.from_bytes(line[x * size:(x + 1) * size], order)
        row[3 * x:3 * x + 3] = bytes((value & mask) >> shift for mask, shift in zip(masks, shifts))
    return bytes(row)


class _XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, those a screenshot reads."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


def _xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    xlib.XRootWindow.restype = ctypes.c_ulong
    xlib.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def grab_root(display):
    """The pixels of the X screen's root window, windows and all. Only the
    root's own image is read: xwd -root also walks every window on the
    screen for its visual, and ends with an X error where one goes away
    in the middle of that walk, as a window that has just been closed
    does."""
    xlib = _xlib()
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise OSError(f"cannot open the X display {display}")
    try:
        screen = xlib.XDefaultScreen(connection)
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = xlib.XGetImage(connection, xlib.XRootWindow(connection, screen), 0, 0,
                               xlib.XDisplayWidth(connection, screen),
                               xlib.XDisplayHeight(connection, screen), all_planes, z_pixmap)
        if not image:
            raise OSError(f"cannot read the root window of {display}")
        try:
            header = image.contents
            if header.bits_per_pixel % 8:
                raise ValueError(f"not whole bytes: {header.bits_per_pixel} bits a pixel")
            data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
            masks = (header.red_mask, header.green_mask, header.blue_mask)
            shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
            size = header.bits_per_pixel // 8
            order = "little" if header.byte_order == 0 else "big"
            rows = [_rgb_row(data[y * header.bytes_per_line:y * header.bytes_per_line
                                  + header.width * size],
                             header.width, size, order, masks, shifts)
                    for y in range(header.height)]
            return Picture(header.width, header.height, rows)
        finally:
            xlib.XFree(image.contents.data)
            xlib.XFree(image)
    finally:
        xlib.XCloseDisplay(connection)
