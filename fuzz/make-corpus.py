#!/usr/bin/env python3
"""Writes the seed corpora: small copies of test fixtures plus a few made here."""
import base64
import gzip
import io
import os
import shutil
import struct
import wave
import zipfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(ROOT)
KEY = b"tofuplinsa"
SIGN = b"KRET"
BOUND_API_SEED = 20261216
SWEEP_VARIANTS = {4: 1, 225: 1, 369: 1, 373: 2}


def put(reader, name, data):
    folder = os.path.join(ROOT, "corpus", reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def copy(reader, fixture_folder, *names):
    for name in names:
        with open(os.path.join(REPO, fixture_folder, name), "rb") as f:
            put(reader, name, f.read())


def xxtea_encrypt(data, key):
    words = list(struct.unpack("<%dI" % ((len(data) + 3) // 4), data + b"\0" * (-len(data) % 4))) + [len(data)]
    k = struct.unpack("<4I", (key + b"\0" * 16)[:16])
    n = len(words)
    delta, total, z = 0x9E3779B9, 0, words[-1]
    for _ in range(6 + 52 // n):
        total = (total + delta) & 0xFFFFFFFF
        e = (total >> 2) & 3
        for p in range(n):
            y = words[(p + 1) % n]
            mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))
            words[p] = (words[p] + mx) & 0xFFFFFFFF
            z = words[p]
    return struct.pack("<%dI" % n, *words)


def signed(data):
    return SIGN + xxtea_encrypt(data, KEY)


def zip_of(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return out.getvalue()


text = b"return { name = 'seed', values = { 1, 2, 3 } }\n"
plain_zip = zip_of([("main", text, zipfile.ZIP_DEFLATED), ("dir/", b"", zipfile.ZIP_STORED),
                    ("app.stored", b"return 1", zipfile.ZIP_STORED)])
put("zip", "plain.zip", plain_zip)
put("zip", "empty.zip", zip_of([]))

put("inflate", "text.zlib", zlib.compress(text * 4))
put("inflate", "text.gz", gzip.compress(text, mtime=0))
put("inflate", "truncated.zlib", zlib.compress(text * 4)[:-6])

copy("ccz", "tests/cocos2dx/textures/fixtures", "mipmaps.v3.pvr.ccz", "truncated.pvr.ccz", "mipmaps.v3.pvr.gz")

copy("plist", "tests/cocos2dx/files/plist", "sample.plist", "sample.bplist")
put("plist", "array.plist", b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><array>'
    b"<integer>3</integer><real>0.5</real><true/><string>a</string><array/><dict/></array></plist>\n")

copy("sax", "tests/cocos2dx/files/sax", "map.xml")
put("sax", "entities.xml", b'<?xml version="1.0"?><a x="1&amp;2"><b/>t&lt;e<![CDATA[x]]>xt</a>')

copy("image", "tests/cocos2dx/platform/image/fixtures", "rgba.png", "palette.png", "interlaced.png",
     "truncated.png", "quad.jpg", "progressive.jpg", "rgba.tif", "lossy.webp", "lossless.webp")

copy("pvr", "tests/cocos2dx/textures/fixtures", "rgba8888.v2.pvr", "pvrtc4.v2.pvr", "mipmaps.v3.pvr",
     "pvrtc4.v3.pvr", "metadata.v3.pvr", "toomanylevels.v3.pvr")

copy("input_script", "tests/cocos2dx/platform/input", "two-finger-tap.txt")
put("input_script", "taps.txt", b"# frame phase id x y\n1 began 4 20 40\n2 moved 4 22 42\n3 ended 4 22 42\n"
    b"4 cancelled 4 22 42\n")
put("input_script", "kinds.txt", b"0 text hi # kept\\n\n0 keyboard did-show 0 568 320 0 0 352 320 216 0.25\n"
    b"1 lifecycle resign\n2 accelerometer 0.5 -0.25 -1  # tilt\n2 keypad back\n3 keypad menu\n"
    b"4 accelerometer 1e-3 0 1e6\n5 unmark\n")

put("host_settings", "settings.txt", b"# comment\nscreen.width = 640   # trailing\n  script.key=tofuplinsa\n"
    b"n = 12x\nf = 2.5\nb = yes\ninflate.max.bytes = 1048576\nno equals sign\n= no key\nempty =\n")

put("accelerometer", "sample.txt", b"0,12.5,0.1,-0.2,0.98")
put("accelerometer", "exponents.txt", b"x,1e3,-1E-2,+.5,3.")

copy("dragonbones_xml", "tests/extensions/dragonbones/fixtures/res/hero", "skeleton.xml", "texture.xml")
put("dragonbones_xml", "cycle.xml", b'<dragonBones name="c" version="2.3" frameRate="30"><armature name="a">'
    b'<bone name="x" parent="y"/><bone name="y" parent="x"/><skin><slot name="s" parent="x">'
    b'<display name="a" type="armature"/></slot></skin><animation name="m" duration="10" scale="1" loop="70000">'
    b'<frame duration="5" action="m"/><timeline name="x" scale="-1" offset="-2.5"><frame duration="-5"/>'
    b'<frame duration="15" tweenRotate="-3"/></timeline></animation></armature></dragonBones>')
put("dragonbones_xml", "chain.xml", b'<dragonBones name="c" version="2.3" frameRate="30"><armature name="a">' + b"".join(
    b'<bone name="b%d"%s><transform x="%d" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>'
    % (i, b' parent="b%d"' % (i - 1) if i else b"", i) for i in range(300)) +
    b'<skin name=""><slot name="s" parent="b299"><display name="d" type="image"/></slot></skin>'
    b'<animation name="m" duration="10" scale="1" loop="0"><timeline name="b0" scale="1" offset="0">'
    b'<frame duration="10"/></timeline></animation></armature></dragonBones>')
put("dragonbones_xml", "noframerate.xml", b'<dragonBones name="z" version="2.3" frameRate="0"/>')
put("xxtea", "short-key.bin", bytes([4]) + b"key!" + b"some plain text to decipher")
put("xxtea", "signed.bin", bytes([10]) + KEY + xxtea_encrypt(text, KEY))

put("lua_archive", "plain.zip", plain_zip)
put("lua_archive", "signed.zip", signed(zip_of([("main", signed(text), zipfile.ZIP_DEFLATED),
                                                ("plain", text, zipfile.ZIP_STORED),
                                                ("broken", b"return = oops", zipfile.ZIP_STORED)])))

put("lpack", "numbers.bin", bytes([6]) + b">HIbd<" + struct.pack(">HIbd", 258, 7, -1, 0.5))
put("lpack", "strings.bin", bytes([6]) + b"zpPaA3" + b"ab\0" + b"\x02hi" + b"\x00\x01x" + struct.pack("=Q", 2) + b"okxyz")
put("lpack", "short.bin", bytes([3]) + b"iLn" + b"\x01\x02")

def wave_of(channels, width, frames):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(22050)
        w.writeframes(bytes((i * 7) & 0xFF for i in range(frames * channels * width)))
    return out.getvalue()


put("audio_file", "stereo8.wav", wave_of(2, 1, 64))
put("audio_file", "mono16.wav", wave_of(1, 2, 64))
put("audio_file", "truncated.wav", wave_of(1, 2, 64)[:-40])


def tmx_layer(name, width, height, gids, compression=None):
    raw = struct.pack("<%dI" % len(gids), *gids)
    attributes = ' encoding="base64"'
    if compression == "gzip":
        raw = gzip.compress(raw, mtime=0)
        attributes += ' compression="gzip"'
    elif compression == "zlib":
        raw = zlib.compress(raw)
        attributes += ' compression="zlib"'
    data = base64.b64encode(raw).decode()
    return '<layer name="%s" width="%d" height="%d" opacity="0.5"><properties><property name="cc_vertexz" ' \
        'value="automatic"/></properties><data%s>%s</data></layer>' % (name, width, height, attributes, data)


put("tmx", "orthogonal.tmx", (
    '<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="8" '
    'tileheight="8"><properties><property name="p" value="v"/></properties>'
    '<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" spacing="1" margin="1"><image source="t.png"/>'
    '<tile id="1"><properties><property name="solid" value="1"/></properties></tile></tileset>'
    + tmx_layer("plain", 2, 2, [1, 0x80000002, 0, 3]) + tmx_layer("gz", 2, 2, [1, 2, 3, 4], "gzip")
    + tmx_layer("z", 2, 2, [4, 3, 2, 1], "zlib")
    + '<objectgroup name="g" x="1"><object name="o" x="1" y="2" width="3" height="4">'
    '<polygon points="0,0 1,1  2,2"/></object></objectgroup></map>').encode())
put("tmx", "isometric.tmx", (
    '<map orientation="isometric" width="1" height="1" tilewidth="64" tileheight="32">'
    '<tileset firstgid="9" source="../outside.tsx"/>' + tmx_layer("l", 1, 1, [9]) + '</map>').encode())

put("tmx", "tileset-properties.tmx", (
    '<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">'
    '<tileset firstgid="1" name="t" tilewidth="8" tileheight="8"><properties><property name="a" value="1"/>'
    '</properties><tile id="0"><properties><property name="b" value="2"/></properties></tile>'
    '<properties><property name="c" value="3"/></properties></tileset>' + tmx_layer("l", 1, 1, [1]) + '</map>').encode())

put("tmx", "unread.tmx", (
    '<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">'
    '<tileset firstgid="1" name="t" tileheight="x"/>' + tmx_layer("l", 1, 1, [1])
    + '<objectgroup name="g"><object Name="o" X="1"/><object name="p"><polyline points="0,0 1,1"/></object>'
    '<polyline points="2,2"/></objectgroup></map>').encode())

put("fnt", "climbing-page.fnt", b'common lineHeight=10\npage id=0 file="../../../x.png"\n'
    b'page id=1 file="../img/page.png"\nchar id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8\n')

put("tga", "raw24.tga", bytes([0, 0, 2] + [0] * 9 + [2, 0, 2, 0, 24, 0x20]) + bytes(range(12)))
put("tga", "grey8.tga", bytes([0, 0, 3] + [0] * 9 + [3, 0, 1, 0, 8, 0]) + bytes([1, 2, 3]))
put("tga", "rle32.tga", bytes([0, 0, 10] + [0] * 9 + [4, 0, 1, 0, 32, 0]) + bytes([0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8]))

# Call sequences for the bound API: seeded random bytes (each byte picks an
# operation, a class, a function or an argument). The seed is the first from
# 20261213 on whose sequences replay clean together.
bound_api_rng = __import__("random").Random(BOUND_API_SEED)
for i in range(8):
    put("lua_bound_api", "seed-%d.bin" % i,
        bytes(bound_api_rng.randrange(256) for _ in range(bound_api_rng.randint(200, 600))))


# Sweeps of the class tables, a seed per 32 class indices (past any count of
# classes the bindings have): each class gets three calls with a live object
# of it as self, two with the class table itself and one with any pool value,
# then a field read or write; a frame runs after every eight classes and a
# collection ends the seed. A call is [operation, class high, class low,
# function, (self slot,) count, arguments]; a field access [18, class high,
# class low, field, self slot, read or write, value]. A class whose calls trip
# a fault under repair elsewhere takes the next variant of its random choices
# (SWEEP_VARIANTS; -1: none passed, the class is left out).
def bound_api_class_calls(index, variant):
    rng = __import__("random").Random(20261214 + index * 100 + variant)
    out = bytearray()
    for operation in (4, 7, 10, 3, 6, 5):
        out += bytes([operation, index >> 8, index & 0xFF, rng.randrange(256)])
        if operation % 3 == 1:
            out.append(rng.randrange(256))
        count = rng.choice([0, 0, 1, 2, 3, 4])
        out += bytes([count] + [rng.randrange(256) for _ in range(count)])
    out += bytes([18, index >> 8, index & 0xFF, rng.randrange(256), rng.randrange(256), rng.randrange(2),
                  rng.randrange(256)])
    return bytes(out)


for chunk in range(16):
    sweep = bytearray()
    for index in range(chunk * 32, chunk * 32 + 32):
        variant = SWEEP_VARIANTS.get(index, 0)
        if variant >= 0:
            sweep += bound_api_class_calls(index, variant)
        if index % 8 == 7:
            sweep.append(1)
    put("lua_bound_api", "sweep-%02d.bin" % chunk, bytes(sweep + b"\x00"))


# Binary scene files: the encodings, a table of strings filled as names are
# used, and node records ([class, properties, children, animations]).
def ccb_varint(v):
    n = v.bit_length() - 1
    bits = [0] * n + [1] + [(v >> b) & 1 for b in range(n - 1, -1, -1)]
    out = bytearray((len(bits) + 7) // 8)
    for i, bit in enumerate(bits):
        out[i // 8] |= bit << (i % 8)
    return bytes(out)


def ccb_u(value):
    return ccb_varint(value + 1)


def ccb_s(value):
    return ccb_varint(2 * value + 1 if value >= 0 else -2 * value)


def ccb_f(value):
    return b"\x05" + struct.pack("<f", value)


class CcbWriter:
    def __init__(self, script=False, auto_play=-1):
        self.strings, self.sequences, self.count, self.script, self.auto_play = [], b"", 0, script, auto_play

    def ref(self, text):
        if text not in self.strings:
            self.strings.append(text)
        return ccb_u(self.strings.index(text))

    def sequence(self, duration, name, seq_id, chained, callbacks=(), sounds=()):
        record = ccb_f(duration) + self.ref(name) + ccb_u(seq_id) + ccb_s(chained) + ccb_u(len(callbacks))
        for time, callback, target in callbacks:
            record += ccb_f(time) + self.ref(callback) + ccb_u(target)
        record += ccb_u(len(sounds))
        for time, sound in sounds:
            record += ccb_f(time) + self.ref(sound) + ccb_f(1) + ccb_f(0) + ccb_f(1)
        self.sequences += record
        self.count += 1

    def node(self, cls, props=(), children=(), animations=(), outlet=None):
        out = self.ref(cls) + (self.ref("Controller") if self.script else b"")
        out += ccb_u(2) + self.ref(outlet) if outlet else ccb_u(0)
        out += ccb_u(len(animations))
        for seq_id, animated in animations:
            out += ccb_u(seq_id) + ccb_u(len(animated))
            for name, ptype, keyframes in animated:
                out += self.ref(name) + ccb_u(ptype) + ccb_u(len(keyframes))
                for time, easing, value in keyframes:
                    out += ccb_f(time) + ccb_u(easing) + (ccb_f(0.5) if 2 <= easing <= 7 else b"") + value
        out += ccb_u(len(props)) + ccb_u(0)
        for ptype, name, value in props:
            out += ccb_u(ptype) + self.ref(name) + b"\x00" + value
        out += ccb_u(len(children)) + b"".join(children)
        return out

    def file(self, root):
        out = b"ibcc" + ccb_u(5) + (b"\x01" if self.script else b"\x00") + ccb_u(len(self.strings))
        for text in self.strings:
            out += struct.pack(">H", len(text)) + text.encode()
        return out + ccb_u(self.count) + self.sequences + ccb_s(self.auto_play) + root


def ccb_pair(x, y):
    return ccb_f(x) + ccb_f(y)


put("ccbi", "smallest.ccbi", bytes.fromhex("696263630C000200064343 4E6F6465010201010101 0101".replace(" ", "")))
w = CcbWriter(auto_play=0)
w.sequence(0.5, "intro", 0, 0, [(0.1, "hit", 1), (0.2, "hit", 2)], [(0.1, "beep.wav")])
sprite = w.node("CCSprite", [(0, "position", ccb_pair(10, 20) + ccb_u(2)), (13, "color", b"\x01\x02\x03"),
                             (12, "opacity", b"\x80"), (15, "flip", b"\x01\x00"), (16, "blendFunc", ccb_u(1) + ccb_u(0)),
                             (10, "displayFrame", w.ref("") + w.ref("missing.png"))],
                animations=[(0, [("position", 0, [(0, 1, ccb_pair(0, 0)), (0.5, 2, ccb_pair(5, 5))]),
                                 ("rotation", 5, [(0, 0, ccb_f(350)), (0.5, 13, ccb_f(10))]),
                                 ("opacity", 12, [(0, 1, b"\x10"), (0.4, 8, b"\xff")]),
                                 ("color", 13, [(0, 1, b"\x00\x00\x00"), (0.3, 1, b"\xff\x00\x00")]),
                                 ("visible", 9, [(0, 1, b"\x00"), (0.2, 1, b"\x01")]),
                                 ("scale", 4, [(0, 5, ccb_pair(1, 1)), (0.3, 6, ccb_pair(2, 2))]),
                                 ("skew", 27, [(0, 9, ccb_pair(0, 0)), (0.3, 11, ccb_pair(3, 3))])])],
                outlet="hero")
layer = w.node("CCLayerColor", [(1, "contentSize", ccb_pair(50, 50) + ccb_u(1)), (4, "scale", ccb_pair(1, 1) + ccb_u(1))],
               [sprite])
label = w.node("CCLabelTTF", [(18, "string", w.ref("hi")), (19, "fontName", w.ref("Arial")),
                              (26, "fontSize", ccb_f(12) + ccb_u(1)), (20, "horizontalAlignment", ccb_s(1))])
button = w.node("CCControlButton", [(24, "title|1", w.ref("Go")), (25, "ccControl", w.ref("onGo") + ccb_u(2) + ccb_u(32))])
particles = w.node("CCParticleSystemQuad", [(8, "life", ccb_pair(2, 0.5)), (6, "totalParticles", ccb_s(20)),
                                            (14, "startColor", ccb_pair(1, 1) + ccb_pair(1, 1) + ccb_pair(0, 0) + ccb_pair(0, 0))])
nested = w.node("CCBFile", [(23, "ccbFile", w.ref("absent.ccb"))])
put("ccbi", "rich.ccbi", w.file(w.node("CCNode", [(7, "speed", ccb_f(2))], [layer, label, button, particles, nested])))
w = CcbWriter(script=True, auto_play=0)
w.sequence(1, "loop", 0, -1, [(0.5, "tick", 1)])
menu = w.node("CCMenu", children=[w.node("CCMenuItemImage", [(21, "block", w.ref("onPress") + ccb_u(1))], outlet="item")])
put("ccbi", "script.ccbi", w.file(w.node("CCLayer", [(9, "isTouchEnabled", b"\x01")], [menu])))
w = CcbWriter()
put("ccbi", "nests-itself.ccbi", w.file(w.node("CCNode", children=[w.node("CCBFile", [(23, "ccbFile", w.ref("scene"))])])))
w = CcbWriter()
put("ccbi", "hostile-count.ccbi", w.file(w.node("CCNode"))[:-1] + ccb_u(0xFFFFFFFF))
put("ccbi", "unknown-type.ccbi", w.file(w.node("CCNode", [(28, "mystery", ccb_pair(1, 2))], [w.node("ccnode")])))
# Binary editor files: the same node tree as the test writer lays out (each
# attribute node with a description of its own), stored or compressed.
def csb_of(root, compressed=False):
    descriptions, attributes, records, strings = [], [], [None], bytearray()

    def string(text):
        offset = len(strings)
        strings.extend(text.encode() + b"\0")
        return offset

    def place(node, at):
        kind, name, letter, value, children = node
        object_index, attribute_index, count, name_field = -1, -1, len(children), 0
        if kind == "key":
            object_index, attribute_index = len(descriptions), 0
            descriptions.append((string("Attributes"), len(attributes) * 8))
            attributes.append((letter, string(name)))
        elif kind == "object":
            object_index = len(descriptions)
            descriptions.append((string(name), 0))
        first = len(records)
        records.extend([None] * count)
        records[at] = (object_index, attribute_index, count, string(value), first * 16)
        for i, child in enumerate(children):
            place(child, first + i)

    place(root, 0)
    attribute_table = len(descriptions) * 12
    node_table = attribute_table + len(attributes) * 8
    string_area = node_table + len(records) * 16
    body = b"".join(struct.pack("<III", 0, n, a) for n, a in descriptions)
    body += b"".join(struct.pack("<b3xI", ord(l), n) for l, n in attributes)
    body += b"".join(struct.pack("<hhB3xII", *r) for r in records)
    body += bytes(strings)
    stored = zlib.compress(body) if compressed else body
    header = bytes(64) + struct.pack("<IIIIII", len(body), len(stored) if compressed else 0, 0, attribute_table,
                                     node_table, string_area)
    return header + stored


def ck(name, letter, value, children=()):
    return ("key", name, letter, value, list(children))


def cobject(name, children):
    return ck(name, "Q", "", children)


def carray(name, children):
    return ("array", "", "", name, list(children))


def celement(children, description="Element"):
    return ("object", description, "", "", list(children))


csb_animation = cobject("animation", [carray("actionlist", [celement([
    ck("name", "S", "a"), ck("unittime", "T", "0.1"), ck("loop", "T", "1"),
    carray("actionnodelist", [celement([ck("ActionTag", "T", "7"), carray("actionframelist", [
        celement([ck("frameid", "T", "0"), ck("positionx", "T", "0"), ck("positiony", "T", "0"),
                  ck("rotation", "T", "350"), ck("colorr", "T", "9")]),
        celement([ck("frameid", "T", "10"), ck("tweenType", "T", "-1"),
                  carray("tweenParameter", [ck("p", "T", "0.5")]), ck("positionx", "T", "100"),
                  ck("positiony", "T", "5"), ck("rotation", "T", "30"), ck("opacity", "T", "300")])])])])])])])
csb_tree = cobject("widgetTree", [ck("classname", "S", "Panel"), cobject("options", []), carray("children", [
    celement([ck("classname", "S", "Widget"), cobject("options", [
        ck("actiontag", "T", "7"), ck("name", "S", "null"), ck("x", "T", "5"), ck("visible", "P", "1"),
        ck("adaptScreen", "P", "1"), cobject("layoutParameter", [ck("type", "T", "2"), ck("marginDown", "T", "3")])]),
        carray("children", [])])])])
csb_root = celement([ck("version", "S", "1.0.0.0"), ck("designWidth", "T", "320"), ck("designHeight", "T", "240"),
                     carray("textures", [ck("t", "S", "../up.plist")]), csb_tree, csb_animation], "Root")
put("csb", "stored.csb", csb_of(csb_root))
put("csb", "compressed.csb", csb_of(csb_root, True))
put("interface_reader", "panel.csb", csb_of(csb_root, True))
put("interface_reader", "panel.json", b'{"version": "1.0.0.0", "designWidth": 0, "designHeight": 640,'
    b' "textures": ["../up.plist", null],'
    b' "widgetTree": {"classname": "Panel", "options": {}, "children": ['
    b'  {"classname": "Widget", "options": {"actiontag": 7, "name": "w", "opacity": 256, "colorR": 1, "colorG": 2,'
    b'   "colorB": 3, "layoutParameter": {"type": 1, "gravity": 2}, "customProperty": "{\\"k\\": 1}"},'
    b'   "children": [{"classname": "TextButton", "options": {}}]}]},'
    b' "animation": {"actionlist": [{"name": "a", "loop": true, "unittime": 0.1, "actionnodelist": [{"ActionTag": 7,'
    b'  "actionframelist": [{"frameid": 0, "positionx": 1, "positiony": 2, "scalex": 2, "colorr": 300},'
    b'   {"frameid": 5, "tweenType": 22, "positionx": 9, "positiony": 9, "opacity": 3, "rotation": 90}]}]}]}}')
put("interface_reader", "image-names.json", b'{"version": "1.0.0.0", "designWidth": 64, "designHeight": 64,'
    b' "widgetTree": {"classname": "Panel", "options": {"backGroundImageData": "p.png"}, "children": ['
    b'  {"classname": "Button", "options": {"normalData": "b.png", "pressedData": 3, "disabledData": null}},'
    b'  {"classname": "LoadingBar", "options": {"textureData": ["bar.png"]}},'
    b'  {"classname": "LabelAtlas", "options": {"charMapFileData": "c.png"}},'
    b'  {"classname": "Slider", "options": {"barFileNameData": true}}]}}')
put("interface_reader", "legacy.json", b'{"widgetTree": {"classname": "Panel"}}')

# Containers: a scroll view, a list view with items and a page view with pages, every key of theirs.
layout_keys = (b'"clipAble": true, "backGroundScale9Enable": true, "bgColorR": 9, "bgStartColorG": 300,'
               b' "bgEndColorB": 4, "vectorX": 1, "vectorY": 0.5, "bgColorOpacity": 80, "colorType": 2,'
               b' "backGroundImageData": {"resourceType": 0, "path": "../bg.png"}, "capInsetsX": 2,'
               b' "capInsetsWidth": 3, "layoutType": 1, "width": 100, "height": 80')
put("interface_reader", "containers.json", b'{"version": "1.0.0.0", "designWidth": 320, "designHeight": 240,'
    b' "widgetTree": {"classname": "Panel", "options": {"adaptScreen": true}, "children": ['
    b'  {"classname": "ScrollView", "options": {' + layout_keys + b', "innerWidth": 300, "innerHeight": 900,'
    b'   "direction": 3, "bounceEnable": true}, "children": [{"classname": "Widget", "options": {"x": 250}}]},'
    b'  {"classname": "ListView", "options": {' + layout_keys + b', "direction": 1, "gravity": 5,'
    b'   "itemMargin": 4}, "children": [{"classname": "Panel", "options": {"width": 50, "height": 30}},'
    b'   {"classname": "Panel", "options": {"width": 50, "height": 30}}]},'
    b'  {"classname": "PageView", "options": {' + layout_keys + b'}, "children": ['
    b'   {"classname": "Panel", "options": {}}, {"classname": "Widget", "options": {}},'
    b'   {"classname": "Panel", "options": {"backGroundImageData": {"resourceType": 1, "path": "f.png"}}}]}]}}')
csb_layout_keys = [ck("clipAble", "P", "1"), ck("backGroundScale9Enable", "P", "1"), ck("bgColorR", "T", "9"),
                   ck("bgEndColorB", "T", "300"), ck("colorType", "T", "2"), ck("bgColorOpacity", "T", "70"),
                   cobject("backGroundImageData", [ck("path", "S", "../bg.png"), ck("plist", "S", ""),
                                                   ck("resourceType", "T", "0")]),
                   ck("capInsetsHeight", "T", "5"), ck("layoutType", "T", "2"), ck("width", "T", "90"),
                   ck("height", "T", "70"), ck("opacity", "T", "120")]


def csb_widget(classname, options, children=()):
    return celement([ck("classname", "S", classname), cobject("options", options), carray("children", list(children))])


csb_containers = cobject("widgetTree", [ck("classname", "S", "Panel"), cobject("options", []), carray("children", [
    csb_widget("ScrollView", csb_layout_keys + [ck("innerWidth", "T", "200"), ck("innerHeight", "T", "500"),
                                                ck("direction", "T", "2"), ck("bounceEnable", "P", "1")],
               [csb_widget("Widget", [ck("x", "T", "150")])]),
    csb_widget("ListView", csb_layout_keys + [ck("direction", "T", "2"), ck("gravity", "T", "4"),
                                              ck("itemMargin", "T", "6")],
               [csb_widget("Panel", [ck("width", "T", "40"), ck("height", "T", "40")])]),
    csb_widget("PageView", csb_layout_keys, [csb_widget("Panel", []), csb_widget("Panel", [])])])])
put("interface_reader", "containers.csb", csb_of(celement([ck("version", "S", "1.0.0.0"), csb_containers], "Root"),
                                                 True))


ARMATURE_JSON = (b'{"content_scale":1,"armature_data":[{"name":"hero","version":0.1,"bone_data":['
                 b'{"name":"body","x":1,"kX":0.5,"display_data":[{"displayType":0,"name":"a.png","skin_data":[{"x":2}]},'
                 b'{"displayType":2,"plist":"fx.plist"},{"displayType":7}]},{"name":"arm","parent":"arm"}]}],'
                 b'"animation_data":[{"name":"hero","mov_data":[{"name":"m","dr":5,"sc":2,"mov_bone_data":[{"name":"body",'
                 b'"frame_data":[{"dr":2,"kX":3,"twEP":[0.1,0.2,0.3]},{"dr":2000000000,"kX":-3},{"dr":1e300}]}]}]},'
                 b'{"name":"none","mov_data":[]}],'
                 b'"texture_data":[{"name":"t","width":0,"height":0,"contour_data":[{"vertex":[{"x":0,"y":0},{"x":10}]}]}],'
                 b'"config_file_path":["sheet.png","../../x.png",3]}')
put("armature_json", "hero.json", ARMATURE_JSON)
put("armature_json", "newer.json", ARMATURE_JSON.replace(b'"version":0.1', b'"version":1.1,"x":{"color":{"a":1}}'))
put("armature_json", "deep.json", b"[" * 3000 + b"]" * 3000)
put("armature_json", "runtime.json", (
    b'{"armature_data":[{"name":"loop","version":1.1,"bone_data":[{"name":"a","parent":"b","display_data":['
    b'{"name":"loop","displayType":1},{"name":"","displayType":0,"skin_data":[{}]}]},{"name":"b","parent":"a"},'
    b'{"name":"c","parent":"c"},{"name":"d","parent":"ghost","display_data":[{"name":"p.plist","displayType":2}]}]}],'
    b'"animation_data":[{"name":"loop","mov_data":[{"name":"m","dr":5,"lp":false,"mov_bone_data":[{"name":"a",'
    b'"frame_data":[{"fi":4,"dI":99,"twE":-1,"twEP":[0,1,0],"evt":"e"},{"fi":0,"dI":1,"twE":10000},{"fi":2,'
    b'"tweenFrame":false,"twE":24,"twEP":[0]}]}]},{"name":"one","dr":1,"mov_bone_data":[{"name":"d","frame_data":'
    b'[{"dI":0}]}]}]}],"texture_data":[{"name":"","contour_data":[{"vertex":[{"x":1,"y":2}]}]}]}'))

# A chain of bones past the depth the runtime keeps, a nested armature and
# key frames at the ends of the int range.
CHAIN_BONES = b",".join(b'{"name":"b%d"%s}' % (i, b',"parent":"b%d"' % (i - 1) if i else b"") for i in range(300))
put("armature_json", "chain.json", (
    b'{"armature_data":[{"name":"chain","version":1.0,"bone_data":[' + CHAIN_BONES + b',{"name":"holder","parent":'
    b'"b299","display_data":[{"name":"inner","displayType":1}]}]},{"name":"inner","version":1.0,"bone_data":'
    b'[{"name":"core"}]}],"animation_data":[{"name":"chain","mov_data":[{"name":"m","dr":2147483647,"to":-2147483648,'
    b'"lp":true,"mov_bone_data":[{"name":"b0","frame_data":[{"fi":-2147483648},{"fi":2147483647,"x":5}]},'
    b'{"name":"holder","frame_data":[{"fi":0,"dI":0}]}]}]}]}'))

# Colour channels at both ends of the int range, blended and shown.
put("armature_json", "colours.json", (
    b'{"armature_data":[{"name":"hue","version":1.1,"bone_data":[{"name":"a","display_data":[{"name":"a.png",'
    b'"displayType":0,"skin_data":[{}]}]}]}],"animation_data":[{"name":"hue","mov_data":[{"name":"m","dr":5,'
    b'"lp":false,"mov_bone_data":[{"name":"a","frame_data":[{"fi":0,"dI":0,"color":{"a":-2147483648,'
    b'"r":2147483647,"g":0,"b":255}},{"fi":4,"dI":0,"color":{"a":2147483647,"r":-2147483648,"g":0,"b":255}}]}]}]}]}'))

put("armature_xml", "hero.xml", (
    b'<skeleton version="1.5"><armatures><armature name="hero"><b name="body" parent="body"><d name="a.png"/>'
    b'<d name="sword" isArmature="1"/></b><b name="arm" parent="leg"/><b name="leg" parent="arm"/></armature>'
    b'</armatures><animations><animation name="hero"><mov name="m" dr="4" twE="NaN" lp="1">'
    b'<b name="leg" dl="3"><f dr="2" kX="170" x="1" y="2"/><f dr="-5" kX="-170"/></b>'
    b'<b name="arm"><f dr="99999999999"/><f dr="2147483647"/><f dr="2147483647"/></b><b name="arm"/><x name="ghost"/>'
    b'<b name="body"><f bd="3" twE="2"><colorTransform a="9" aM="2000000000"/></f></b></mov></animation>'
    b'<animation name="stranger"/></animations><TextureAtlas><SubTexture name="t" pX="1" pY="2" width="0" '
    b'height="0"><con><con_vt x="1" y="2"/></con></SubTexture></TextureAtlas></skeleton>'))
put("armature_xml", "v2.xml", b'<s version="2.0"><TextureAtlas><SubTexture name="t" cocos2d_pX="4" width="8"/>'
    b'</TextureAtlas></s>')
put("armature_xml", "deep.xml", b"<a>" * 2000 + b"</a>" * 2000)


def csb_file(root):
    """A binary node tree: every keyed node with a description of its own, as the test writer does."""
    descriptions, attributes, records, strings = [], [], [{}], bytearray()

    def string(text):
        offset = len(strings)
        strings.extend(text.encode() + b"\0")
        return offset

    def place(node, at):
        kind, name, value, children = node
        record = {"object": -1, "attribute": -1, "count": len(children), "value": string(value), "children": 0}
        if kind == "key":
            record["object"], record["attribute"] = len(descriptions), 0
            descriptions.append((string("Attributes"), len(attributes) * 8))
            attributes.append((ord("S") if not children else ord("R"), string(name)))
        elif kind == "element":
            record["object"] = len(descriptions)
            descriptions.append((string(name), 0))
        first = len(records)
        record["children"] = first * 16
        records.extend({} for _ in children)
        records[at] = record
        for i, child in enumerate(children):
            place(child, first + i)

    place(root, 0)
    body = bytearray()
    for name, first in descriptions:
        body += struct.pack("<III", 0, name, first)
    for letter, name in attributes:
        body += struct.pack("<B3xI", letter, name)
    for r in records:
        body += struct.pack("<hhB3xII", r["object"], r["attribute"], r["count"], r["value"], r["children"])
    attribute_table = len(descriptions) * 12
    node_table = attribute_table + len(attributes) * 8
    string_area = node_table + len(records) * 16
    body += strings
    return bytes(64) + struct.pack("<IIIIII", len(body), 0, 0, attribute_table, node_table, string_area) + bytes(body)


def key(name, value="", children=()):
    return ("key", name, value, list(children))


def element(*children):
    return ("element", "Element", "", list(children))


csb_armature = element(key("__type", "ArmatureData"), key("version", "0.1"), key("name", "hero"),
                       key("bone_data", "", [element(key("name", "body"), key("parent", "body"), key("x", "3"),
                                                     key("display_data", "", [
                                                         element(key("name", "a.png"), key("displayType", "0"),
                                                                 key("skin_data", "", [element(key("x", "1"))])),
                                                         element(key("displayType", "2"), key("plist", "../../p")),
                                                         element(key("name", "x"), key("other", "5"))]))]))
csb_movement = element(key("name", "m"), key("sc", "2"), key("mov_bone_data", "", [
    element(key("name", "body"), key("frame_data", "", [
        element(key("dr", "2"), key("kX", "3"), key("twEP", "", [key("", "0.5")])),
        element(key("dr", "99999999999"), key("kX", "-3"))]))]))
put("armature_binary", "hero.csb", csb_file(element(
    key("armature_data", "", [csb_armature]), key("content_scale", "2"),
    key("animation_data", "", [element(key("name", "hero"), key("mov_data", "", [csb_movement]))]),
    key("texture_data", "", [element(key("name", "t"), key("contour_data", "", [
        element(key("vertex", "", [element(key("x", "1"), key("y", "2")), element()]))]))]),
    key("config_file_path", "", [key("", "sheet.png"), key("", "")]))))
# Interface files of the button, check box, image view and label atlas, JSON
# and binary, with every option key.
put("interface_reader", "widgets.json", b'{"version": "1.0.0.0", "designWidth": 64, "designHeight": 64,'
    b' "widgetTree": {"classname": "Panel", "options": {}, "children": ['
    b'  {"classname": "Button", "options": {"scale9Enable": true, "normalData": {"path": "n.png", "resourceType": 0},'
    b'   "pressedData": {"path": "p", "resourceType": 1}, "disabledData": {"path": "../d.png"}, "capInsetsX": 1,'
    b'   "capInsetsY": 1, "capInsetsWidth": 2, "capInsetsHeight": 2, "scale9Width": 30, "scale9Height": 20,'
    b'   "text": "go", "textColorR": 300, "fontSize": 9, "fontName": "Sans", "flipX": true}},'
    b'  {"classname": "TextButton", "options": {"text": null, "normalData": {"path": ""}}},'
    b'  {"classname": "CheckBox", "options": {"backGroundBoxData": {"path": "b.png"}, "backGroundBoxSelectedData": {},'
    b'   "frontCrossData": {"path": "c", "resourceType": 1}, "backGroundBoxDisabledData": {"resourceType": 5},'
    b'   "frontCrossDisabledData": {"path": "/etc/x"}}},'
    b'  {"classname": "ImageView", "options": {"fileNameData": {"path": "i.png"}, "scale9Enable": true,'
    b'   "capInsetsWidth": 4}},'
    b'  {"classname": "LabelAtlas", "options": {"charMapFileData": {"path": "m.png"}, "stringValue": "12",'
    b'   "itemWidth": -1, "itemHeight": 1e30, "startCharMap": "0"}}]}}')
csb_widgets = cobject("widgetTree", [ck("classname", "S", "Panel"), cobject("options", []), carray("children", [
    celement([ck("classname", "S", "Button"), cobject("options", [
        ck("scale9Enable", "T", "1"), cobject("normalData", [ck("path", "S", "n.png"), ck("plist", "S", ""),
                                                             ck("resourceType", "T", "0")]),
        ck("text", "S", "go"), ck("scale9Width", "T", "30"), ck("capInsetsX", "T", "2"), ck("textColorG", "T", "-1"),
        ck("fontSize", "T", "12"), ck("fontName", "S", "../f.ttf"), ck("width", "T", "10")]),
        carray("children", [])]),
    celement([ck("classname", "S", "CheckBox"), cobject("options", [
        cobject("frontCrossData", [ck("path", "S", "c.png"), ck("plist", "S", ""), ck("resourceType", "T", "1")])]),
        carray("children", [])]),
    celement([ck("classname", "S", "ImageView"), cobject("options", [
        ck("scale9Enable", "T", "1"), ck("scale9Width", "T", "100"), ck("scale9Height", "T", "7"),
        ck("capInsetsHeight", "T", "3"), cobject("fileNameData", [ck("path", "S", "i.png")])]),
        carray("children", [])]),
    celement([ck("classname", "S", "LabelAtlas"), cobject("options", [
        ck("itemWidth", "S", "12.9"), ck("itemHeight", "T", "99999999999"), ck("stringValue", "S", "0"),
        ck("startCharMap", "S", ""), cobject("charMapFileData", [ck("path", "S", "m.png")])]),
        carray("children", [])])])])
put("interface_reader", "widgets.csb", csb_of(celement([ck("version", "S", "1.0.0.0"), csb_widgets], "Root")))

# Text labels, text fields, bitmap labels, sliders and loading bars, JSON and binary.
put("interface_reader", "text_and_bars.json", b'{"version": "1.0.0.0", "designWidth": 64, "designHeight": 64,'
    b' "widgetTree": {"classname": "Panel", "options": {}, "children": ['
    b'  {"classname": "TextArea", "options": {"text": "hi", "fontName": "A.TTF", "areaWidth": 9, "areaHeight": 9,'
    b'   "hAlignment": 9, "vAlignment": -1, "touchScaleEnable": true}},'
    b'  {"classname": "Label", "options": {"text": null, "fontName": "../f.ttf", "fontSize": -4}},'
    b'  {"classname": "TextField", "options": {"placeHolder": "p", "text": "\\u00e9\\u00e9\\u00e9\\n", "maxLengthEnable":'
    b'   true, "maxLength": -2, "passwordEnable": true, "passwordStyleText": "##", "touchSizeWidth": 4,'
    b'   "touchSizeHeight": 4, "areaWidth": 1, "areaHeight": 1}},'
    b'  {"classname": "LabelBMFont", "options": {"fileNameData": {"path": "f.fnt"}, "text": "A"}},'
    b'  {"classname": "LabelBMFont", "options": {"fileNameData": {"resourceType": 0}}},'
    b'  {"classname": "Slider", "options": {"scale9Enable": true, "barFileNameData": {"path": "b.png"},'
    b'   "ballNormalData": {"path": "n", "resourceType": 1}, "ballPressedData": {"resourceType": 7},'
    b'   "percent": 1e12, "progressBarData": {"path": "/p.png"}}},'
    b'  {"classname": "LoadingBar", "options": {"textureData": {"path": "t.png"}, "scale9Enable": true,'
    b'   "capInsetsWidth": 1e30, "width": 10, "height": 2, "direction": 77, "percent": 50}}]}}')
csb_text_and_bars = cobject("widgetTree", [ck("classname", "S", "Panel"), cobject("options", []), carray("children", [
    csb_widget("Label", [ck("fontName", "S", "Sans"), ck("areaWidth", "T", "5"), ck("text", "S", "x")]),
    csb_widget("TextField", [ck("maxLength", "T", "2"), ck("text", "S", "abc"), ck("passwordEnable", "P", "1"),
                             ck("passwordStyleText", "S", "$"), ck("touchSizeHeight", "T", "3")]),
    csb_widget("LabelBMFont", [cobject("fileNameData", [ck("path", "S", "../f.fnt"), ck("plist", "S", ""),
                                                        ck("resourceType", "T", "0")]), ck("text", "S", "A")]),
    csb_widget("Slider", [ck("scale9Enable", "T", "1"), ck("length", "T", "-3"), ck("percent", "T", "-99"),
                          cobject("barFileNameData", [ck("path", "S", "b.png"), ck("plist", "S", ""),
                                                      ck("resourceType", "T", "1")])]),
    csb_widget("LoadingBar", [ck("capInsetsX", "T", "2"), ck("scale9Enable", "T", "1"), ck("percent", "T", "60"),
                              ck("direction", "T", "1"), ck("width", "T", "40"),
                              cobject("textureData", [ck("path", "S", "t.png")])])])])
put("interface_reader", "text_and_bars.csb", csb_of(celement([ck("version", "S", "1.0.0.0"), csb_text_and_bars],
                                                             "Root")))

# The older layout: every class of its table, sprite-frame names, and classes it does not know.
put("interface_reader", "legacy_widgets.json", b'{"version": "0.2.4.0", "designWidth": 64, "designHeight": 64,'
    b' "widgetTree": {"classname": "Panel", "options": {"clipAble": true, "backGroundScale9Enable": true,'
    b'  "backGroundImage": "bg.png", "colorType": 2, "bgStartColorR": 300, "bgColorOpacity": 90}, "children": ['
    b'  {"classname": "TextButton", "options": {"useMergedTexture": true, "normal": "n", "scale9Enable": true,'
    b'   "scale9Width": 9, "scale9Height": 9, "text": "go", "fontName": "/f.ttf", "opacity": 3}},'
    b'  {"classname": "CheckBox", "options": {"backGroundBox": "b.png", "frontCross": "../c.png"}},'
    b'  {"classname": "TextArea", "options": {"fontSize": 9, "areaWidth": 3, "areaHeight": 3, "colorG": 7}},'
    b'  {"classname": "LabelAtlas", "options": {"stringValue": "1", "charMapFile": "m.png", "itemWidth": 2e12,'
    b'   "itemHeight": -8, "startCharMap": "0"}},'
    b'  {"classname": "LabelBMFont", "options": {"fileName": "f.fnt"}},'
    b'  {"classname": "LoadingBar", "options": {"texture": "t.png", "percent": 40, "direction": 1}},'
    b'  {"classname": "Slider", "options": {"barTextureScale9Enable": true, "barFileName": "b.png", "length": 1e39,'
    b'   "ballNormal": "", "percent": 300}},'
    b'  {"classname": "TextField", "options": {"passwordEnable": true, "maxLengthEnable": true, "text": "abc"}},'
    b'  {"classname": "ImageView", "options": {"fileName": "i.png", "scale9Enable": true, "scale9Width": 4}},'
    b'  {"classname": "DragPanel", "options": {"direction": 1e20, "innerWidth": 90, "bounceEnable": true},'
    b'   "children": [{"classname": "ScrollView", "options": {"direction": -3}}]},'
    b'  {"classname": "ListView", "options": {}, "children": [{"classname": "Button", "options": {}}]},'
    b'  {"classname": "PageView"}, {"options": {}}, 7]}}')

# Node-timeline files: every node class and frame type, frames out of order,
# a file that includes itself, names that leave the folder, deep nesting.
NODE_FRAMES = (
    b'{"frameType": "PositionFrame", "actionTag": 2, "frames": [{"frameIndex": 30, "x": 9, "tween": true},'
    b' {"frameIndex": 0, "x": 1, "y": 2, "tween": true}, {"frameIndex": -5}]},'
    b'{"frameType": "ScaleFrame", "actionTag": 2, "frames": [{"frameIndex": 0}, {"frameIndex": 4294967295, "x": 2}]},'
    b'{"frameType": "RotationFrame", "actionTag": 1, "frames": [{"rotation": 1e39, "tween": true}, {"frameIndex": 9}]},'
    b'{"frameType": "SkewFrame", "actionTag": 1, "frames": [{"x": 1, "tween": true}, {"frameIndex": 2, "y": 3}]},'
    b'{"frameType": "RotationSkewFrame", "actionTag": 3, "frames": [{"x": 4}]},'
    b'{"frameType": "AnchorFrame", "actionTag": 3, "frames": [{}]},'
    b'{"frameType": "InnerActionFrame", "frames": [{"innerActionType": 2, "startFrame": -1}]},'
    b'{"frameType": "ColorFrame", "actionTag": 3, "frames": [{"alpha": 0, "red": 999, "tween": true},'
    b' {"frameIndex": 10, "alpha": 255}]},'
    b'{"frameType": "TextureFrame", "actionTag": 3, "frames": [{"value": "a.png"}, {"frameIndex": 3, "value": "../x.png"}]},'
    b'{"frameType": "EventFrame", "actionTag": 1, "frames": [{"value": "e"}, {"frameIndex": 60, "value": "end"}]},'
    b'{"frameType": "ZOrderFrame", "actionTag": 2, "frames": [{"value": 3}]},'
    b'{"frameType": "Unknown", "frames": [{}]}, {"frames": 7}, 3')
put("node_timeline", "all.json",
    b'{"textures": ["s.plist", 5, "../up.plist"], "texturesPng": ["s.png"],'
    b' "nodeTree": {"classname": "Node", "options": {"actionTag": 1, "visible": true, "colorR": -1},'
    b'  "children": [{"classname": "Sprite", "options": {"actionTag": 3, "flipX": true, "x": 1e40}},'
    b'   {"classname": "Sprite", "options": {"fileName": "/etc/hostname"}},'
    b'   {"classname": "Particle", "options": {"plistFile": "p.plist"}}, {"classname": "Particle"},'
    b'   {"classname": "Node", "options": {"actionTag": 2, "opacity": 7},'
    b'    "children": [{"classname": "Panel", "ZOrder": 2, "options": {"width": 4},'
    b'     "children": [{"classname": "Button", "options": {}}]}]},'
    b'   {"classname": "ImageView", "options": {}}, {"classname": "Text"}, {"classname": null}, 4]},'
    b' "action": {"duration": 60, "speed": 2.5, "timelines": [' + NODE_FRAMES + b']}}')
put("node_timeline", "self.json",
    b'{"nodeTree": {"classname": "Node", "children": [{"classname": "Node", "options": {"fileName": "node.json"}},'
    b' {"classname": "Node", "options": {"fileName": "../node.json"}}]},'
    b' "action": {"duration": 1, "timelines": [{"frameType": "EventFrame", "frames": [{}]}]}}')
put("node_timeline", "classname.json",
    b'{"nodeTree": {"classname": "Node", "children": [{"classname": ["Sprite"]}, {"classname": {"a": 1}},'
    b' {"classname": 5, "children": [{}]}]}}')
put("node_timeline", "deep.json",
    b'{"nodeTree": ' + b'{"classname": "Node", "children": [' * 80 + b'{}' + b']}' * 80 + b'}')
put("node_timeline", "empty.json", b'{"action": {"duration": -3, "speed": -1e30, "timelines": {}}}')
# Scene files: game objects with every component kind, triggers, and the
# binary form with its members at the editor's positions.
put("scene_reader", "scene.json", b'{"classname": "CCNode", "objecttag": 1, "x": 2, "gameobjects": ['
    b' {"classname": "CCNode", "objecttag": 2, "visible": 0, "zorder": 3, "scalex": 2, "rotation": 9, "components": ['
    b'  {"classname": "CCSprite", "fileData": {"path": "hero.png", "resourceType": 0}},'
    b'  {"classname": "CCSprite", "fileData": {"path": "f.png", "plistFile": "a/b.plist", "resourceType": 1}},'
    b'  {"classname": "CCTMXTiledMap", "fileData": {"path": "../map.tmx", "resourceType": 0}},'
    b'  {"classname": "CCParticleSystemQuad", "fileData": {"path": "fx.plist", "resourceType": 0}},'
    b'  {"classname": "CCArmature", "fileData": {"path": "hero.ExportJson", "resourceType": 0},'
    b'   "selectedactionname": "run"},'
    b'  {"classname": "GUIComponent", "fileData": {"path": "ui.json", "resourceType": 0}},'
    b'  {"classname": "CCComAttribute", "name": "stats", "fileData": {"path": "stats.json", "resourceType": 0}},'
    b'  {"classname": "CCBackgroundAudio", "fileData": {"path": "music.wav", "resourceType": 0}, "loop": 1},'
    b'  {"classname": "CCComAudio", "fileData": {"path": "", "resourceType": 0}},'
    b'  {"classname": "CCComController"}, null],'
    b'  "gameobjects": [{"classname": "CCNode", "objecttag": 3}, {"classname": "CCSprite"}, null]}],'
    b' "Triggers": [{"id": 1, "conditions": [{"classname": "C", "dataitems": [{"key": "k", "value": 2.5}]}],'
    b'  "actions": [{"classname": "A"}], "events": [{"id": 4}, {"id": -1}]}]}')


def scene_pad(i):
    return ck("pad%d" % i, "S", "")


def scene_fill(members, properties, position):
    while len(members) < position:
        members.append(properties.pop(0) if properties else scene_pad(len(members)))


def scene_object(classname, properties, components=(), children=()):
    properties = list(properties)
    members = [ck("name", "S", "o"), ck("classname", "S", classname)]
    scene_fill(members, properties, 12)
    return celement(members + [carray("gameobjects", list(children)), carray("components", list(components))]
                    + properties, "GameObject")


def scene_component(classname, file_data_at, path, plist, resource_type, more=()):
    members = [ck("id", "S", ""), ck("classname", "S", classname), ck("name", "S", "")]
    while len(members) < file_data_at:
        members.append(scene_pad(len(members)))
    members.append(cobject("fileData", [ck("path", "S", path), ck("plistFile", "S", plist),
                                        ck("resourceType", "T", str(resource_type))]))
    return celement(members + list(more), "Component")


scene_trigger = celement([ck("id", "T", "7"), carray("conditions", [celement([
    ck("classname", "S", "C"), carray("dataitems", [celement([ck("key", "S", "n"), ck("value", "T", "3")]),
                                                    celement([ck("key", "S", "s"), ck("value", "S", "w")])])])]),
    carray("actions", [celement([ck("classname", "S", "A")])]),
    carray("events", [celement([ck("id", "T", "4")]), celement([ck("id", "T", "-1")])])], "Trigger")
scene_members = [ck("objecttag", "T", "1")]
scene_fill(scene_members, [], 11)
scene_members.append(carray("gameobjects", [
    scene_object("CCNode", [ck("objecttag", "T", "2"), ck("x", "T", "3.5"), ck("visible", "T", "0")],
                 [scene_component("CCSprite", 4, "hero.png", "", 0),
                  scene_component("CCComAttribute", 3, "stats.json", "", 0),
                  scene_component("CCComAudio", 4, "", "", 0, [ck("loop", "T", "1")]),
                  celement([ck("id", "S", "")], "Component")],
                 [scene_object("CCNode", [ck("objecttag", "T", "3")]), celement([ck("name", "S", "x")])])]))
scene_members.append(scene_pad(12))
scene_members.append(carray("Triggers", [scene_trigger]))
scene_members.append(scene_pad(14))
scene_members.append(carray("components", [scene_component("CCComController", 4, "", "", 0)]))
scene_csb = csb_of(celement(scene_members, "Scene"), True)
put("scene_reader", "scene.csb", b"1.2.0.0" + scene_csb[7:])


# The resources the bound-API target's engine finds (its resource root):
# small and well formed, so that makers and loaders get past their answers to
# missing or broken files.
def resource(name, data):
    path = os.path.join(ROOT, "resources", "lua_bound_api", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def fixture(folder, name):
    with open(os.path.join(REPO, folder, name), "rb") as f:
        return f.read()


resource("sprite.png", fixture("tests/cocos2dx/sprite/fixtures", "quad.png"))
resource("sheet.png", fixture("tests/cocos2dx/sprite/fixtures", "sheet.png"))
resource("sheet.plist", fixture("tests/cocos2dx/sprite/fixtures", "sheet2.plist"))
for name in ("skeleton.xml", "texture.xml", "texture.png"):
    resource("hero/" + name, fixture("tests/extensions/dragonbones/fixtures/res/hero", name))
resource("sound.wav", wave_of(1, 2, 64))
resource("scene.ccbi", fixture("fuzz/corpus/ccbi", "rich.ccbi"))
resource("font.fnt", b'info face="t" size=4 padding=0,0,0,0 spacing=0,0\n'
         b"common lineHeight=4 base=3 scaleW=4 scaleH=4 pages=1 packed=0\n"
         b'page id=0 file="sprite.png"\nchars count=2\n'
         b"char id=65 x=0 y=0 width=2 height=4 xoffset=0 yoffset=0 xadvance=2 page=0 chnl=0\n"
         b"char id=66 x=2 y=0 width=2 height=4 xoffset=0 yoffset=0 xadvance=2 page=0 chnl=0\n"
         b"kernings count=1\nkerning first=65 second=66 amount=-1\n")
resource("map.tmx", (
    '<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="2" '
    'tileheight="2"><tileset firstgid="1" name="t" tilewidth="2" tileheight="2"><image source="sprite.png"/>'
    '<tile id="1"><properties><property name="solid" value="1"/></properties></tile></tileset>'
    + tmx_layer("ground", 2, 2, [1, 2, 3, 4]) + '<objectgroup name="things"><object name="o" x="1" y="2" '
    'width="3" height="4"/></objectgroup></map>').encode())
particle = {"maxParticles": 8, "duration": -1, "emitterType": 0, "particleLifespan": 0.5, "speed": 10,
            "startParticleSize": 2, "finishParticleSize": 1, "startColorRed": 1, "startColorGreen": 1,
            "startColorBlue": 1, "startColorAlpha": 1, "blendFuncSource": 770, "blendFuncDestination": 771,
            "textureFileName": "sprite.png"}
resource("particle.plist", ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>' + "".join(
    "<key>%s</key>%s" % (key, "<string>%s</string>" % value if isinstance(value, str) else "<real>%s</real>" % value)
    for key, value in particle.items()) + "</dict></plist>\n").encode())
resource("armature.ExportJson", (
    b'{"content_scale":1,"armature_data":[{"name":"hero","version":1.1,"bone_data":['
    b'{"name":"body","x":1,"display_data":[{"displayType":0,"name":"plain.png","skin_data":[{"x":0}]}]},'
    b'{"name":"arm","parent":"body","y":2,"display_data":[{"displayType":0,"name":"rotated.png"}]}]}],'
    b'"animation_data":[{"name":"hero","mov_data":[{"name":"m","dr":4,"lp":true,"mov_bone_data":['
    b'{"name":"body","frame_data":[{"fi":0,"x":0,"dI":0},{"fi":4,"x":3,"dI":0,"evt":"e"}]},'
    b'{"name":"arm","frame_data":[{"fi":0,"kX":0,"dI":0},{"fi":2,"kX":1,"dI":0}]}]}]}],'
    b'"texture_data":[{"name":"plain","width":4,"height":4}],'
    b'"config_file_path":["sheet.plist"],"config_png_path":["sheet.png"]}'))
resource("widget.json", (
    b'{"version": "1.0.0.0", "designWidth": 64, "designHeight": 64, "widgetTree": {"classname": "Panel",'
    b' "options": {"name": "root", "width": 64, "height": 64}, "children": ['
    b' {"classname": "Button", "options": {"name": "button", "tag": 1, "normalData": {"path": "sprite.png"},'
    b' "text": "go"}},'
    b' {"classname": "CheckBox", "options": {"name": "check", "backGroundBoxData": {"path": "sprite.png"},'
    b' "frontCrossData": {"path": "sprite.png"}}},'
    b' {"classname": "ImageView", "options": {"name": "image", "fileNameData": {"path": "plain.png",'
    b' "resourceType": 1}}},'
    b' {"classname": "Label", "options": {"name": "label", "text": "AB", "fontSize": 8}},'
    b' {"classname": "LabelBMFont", "options": {"name": "bmfont", "fileNameData": {"path": "font.fnt"},'
    b' "text": "AB"}},'
    b' {"classname": "TextField", "options": {"name": "field", "placeHolder": "x", "text": "y"}},'
    b' {"classname": "Slider", "options": {"name": "slider", "barFileNameData": {"path": "sprite.png"},'
    b' "ballNormalData": {"path": "sprite.png"}, "percent": 50}},'
    b' {"classname": "LoadingBar", "options": {"name": "bar", "textureData": {"path": "sprite.png"},'
    b' "percent": 50}},'
    b' {"classname": "ListView", "options": {"name": "list", "width": 32, "height": 32, "direction": 1},'
    b' "children": [{"classname": "Button", "options": {"name": "item"}}]},'
    b' {"classname": "PageView", "options": {"name": "pages", "width": 32, "height": 32},'
    b' "children": [{"classname": "Panel", "options": {"name": "page"}}]},'
    b' {"classname": "ScrollView", "options": {"name": "scroll", "innerWidth": 64, "innerHeight": 64,'
    b' "width": 32, "height": 32}}]}}'))
resource("scene.json", (
    b'{"classname": "CCNode", "objecttag": 1, "gameobjects": [{"classname": "CCNode", "objecttag": 2,'
    b' "components": [{"classname": "CCSprite", "fileData": {"path": "sprite.png", "resourceType": 0}},'
    b' {"classname": "CCComAttribute", "name": "stats"}, {"classname": "GUIComponent", "fileData": {"path": "widget.json",'
    b' "resourceType": 0}}, {"classname": "CCComController"}], "gameobjects": [{"classname": "CCNode",'
    b' "objecttag": 3}]}]}'))
