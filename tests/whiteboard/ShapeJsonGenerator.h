#pragma once

#include <QByteArray>
#include <QList>

#include <random>

// Shape JSON text made at random from a seed, for comparing readers: the keys of every shape
// type (also escaped, repeated or misplaced), values of the expected and of other types, numbers
// in every textual form Qt's reader took (integers at the 32 and 64-bit edges, exponents,
// subnormals, -0), strings with every escape (surrogate pairs, lone surrogates, unknown escapes)
// and nested junk. valid() is JSON by construction; mutated() breaks it here and there.
class ShapeJsonGenerator
{
public:
    explicit ShapeJsonGenerator(quint32 seed)
        : m_random(seed)
    {
    }

    QByteArray valid()
    {
        QByteArray out;
        object(&out, 0);
        return out;
    }

    QByteArray mutated()
    {
        QByteArray text = valid();
        const int changes = 1 + below(3);
        static const char bytes[] = "{}[]:,\"\\0123456789.eE+- \tnulltruefalse\x01\x7f";
        for (int i = 0; i < changes && !text.isEmpty(); ++i) {
            const int at = below(text.size());
            switch (below(4)) {
            case 0: text.remove(at, 1 + below(3)); break;
            case 1: text.insert(at, bytes[below(int(sizeof bytes) - 1)]); break;
            case 2: text[at] = bytes[below(int(sizeof bytes) - 1)]; break;
            default: text.insert(at, text.mid(below(text.size()), below(12))); break;
            }
        }
        return text;
    }

private:
    int below(int n) { return n <= 1 ? 0 : int(m_random() % quint32(n)); }
    bool chance(int percent) { return below(100) < percent; }

    void space(QByteArray* out)
    {
        static const char* spaces[] = { "", "", "", " ", "\n", "\t ", "\r\n  " };
        out->append(spaces[below(7)]);
    }

    void key(QByteArray* out)
    {
        static const char* keys[] = {
            "uuid", "type", "position", "size", "lineColor", "brushColor", "lineWidth", "rotation", "scale",
            "creationDate", "modificationDate", "points", "startPoint", "endPoint", "text", "backgroundcolor", "path",
            "url", "x", "y", "width", "height", "canvasid", "boardid", "junk", "",
            // Escaped names Qt's reader matched all the same, and near misses.
            "\\u0074ype", "poin\\u0074s", "te\\u0078t", "Type", "points ", "u\\/rl",
        };
        out->append('"').append(keys[below(int(sizeof keys / sizeof *keys))]).append('"');
    }

    void number(QByteArray* out)
    {
        static const char* forms[] = {
            "0", "-0", "-0.0", "0.0", "1", "2", "7", "8", "15", "16", "17", "3", "-1", "255", "1.5", "2.5", "-7.25",
            "33.5", "1e2", "1.5e2", "1E5", "100e-2", "1.000", "2147483647", "2147483648", "-2147483648",
            "-2147483649", "4294901760", "-65536", "-16777216", "-7167", "9223372036854775807",
            "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890",
            "1e-320", "2.5e-324", "4.9e-324", "0e400", "1e308", "1.7976931348623157e308", "-1.7976931348623157e+308",
            "1e7", "10000001", "-1e9", "1e300", "0.001", "0.0009", "1000", "1000.5", "1700000000000.5",
            "1700000000123", "8.64e15", "8.64e16", "1e-5", "3.141592653589793", "0.30000000000000004", "1e16",
            "9007199254740993",
        };
        if (chance(30)) {
            out->append(QByteArray::number((below(2) ? -1 : 1) * below(5000)))
                .append(chance(50) ? "." + QByteArray::number(below(1000)) : QByteArray());
            return;
        }
        out->append(forms[below(int(sizeof forms / sizeof *forms))]);
    }

    void string(QByteArray* out)
    {
        static const char* pieces[] = {
            "a", "Z", " ", "<p>", "</p>", "\xc3\xa9", "\xe4\xbd\xa0", "\xf0\x9f\x8e\x89", "\\\"", "\\\\", "\\/",
            "\\b", "\\f", "\\n", "\\r", "\\t", "\\u00e9", "\\u0000", "\\ud83c\\udf89", "\\ud800", "\\udc00",
            "\\ud800\\u0041", "\\q", "\\'", "\x7f", "{00000000-0000-4000-8000-000000000001}",
            "00000000-0000-4000-8000-00000000002a", "https://service.test/p.png", "/tmp/p.png",
        };
        out->append('"');
        const int n = below(6);
        for (int i = 0; i < n; ++i)
            out->append(pieces[below(int(sizeof pieces / sizeof *pieces))]);
        out->append('"');
    }

    void pair(QByteArray* out, int depth, const char* first, const char* second)
    {
        out->append('{');
        const int n = below(4);
        for (int i = 0; i < n; ++i) {
            if (i)
                out->append(',');
            space(out);
            if (chance(80))
                out->append('"').append(chance(50) ? first : second).append('"');
            else
                key(out);
            space(out);
            out->append(':');
            space(out);
            if (chance(85))
                number(out);
            else
                any(out, depth + 1);
        }
        out->append('}');
    }

    void points(QByteArray* out, int depth)
    {
        out->append('[');
        const int n = chance(10) ? 200 + below(400) : below(8);
        for (int i = 0; i < n; ++i) {
            if (i)
                out->append(',');
            if (chance(90))
                pair(out, depth + 1, "x", "y");
            else
                any(out, depth + 1);
        }
        out->append(']');
    }

    void any(QByteArray* out, int depth)
    {
        switch (below(depth > 3 ? 5 : 8)) {
        case 0: out->append("null"); break;
        case 1: out->append(chance(50) ? "true" : "false"); break;
        case 2: number(out); break;
        case 3:
        case 4: string(out); break;
        case 5: pair(out, depth, "x", "y"); break;
        case 6: object(out, depth + 1); break;
        default: {
            out->append('[');
            const int n = below(4);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out->append(',');
                any(out, depth + 1);
            }
            out->append(']');
        }
        }
    }

    void object(QByteArray* out, int depth)
    {
        out->append('{');
        const int n = depth == 0 ? 3 + below(14) : below(4);
        for (int i = 0; i < n; ++i) {
            if (i)
                out->append(',');
            space(out);
            QByteArray name;
            key(&name);
            // The shape's type usually among the models'.
            if (depth == 0 && i == 0 && chance(80)) {
                static const int types[] = { 1, 2, 4, 5, 6, 7, 8, 15, 16, 17, 0, 3 };
                out->append("\"type\":").append(QByteArray::number(types[below(12)]));
                continue;
            }
            out->append(name);
            space(out);
            out->append(':');
            space(out);
            if (chance(25)) {
                any(out, depth + 1);
            } else if (name.contains("oint") && !name.contains("Point")) {
                points(out, depth + 1);
            } else if (name.contains("Point") || name == "\"position\"") {
                pair(out, depth + 1, "x", "y");
            } else if (name == "\"size\"") {
                pair(out, depth + 1, "width", "height");
            } else if (name == "\"uuid\"" || name.contains("ext") || name.contains("rl") || name == "\"path\"") {
                string(out);
            } else {
                number(out);
            }
        }
        space(out);
        out->append('}');
    }

    std::mt19937 m_random;
};
