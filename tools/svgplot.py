"""A small SVG plot with a logarithmic y axis, for the figures in docs/.

The figures are compared byte for byte with fresh runs in CI, so everything
here is deterministic: coordinates are printed with one decimal, and nothing
depends on the machine, the time or a plotting library's version. Labels use
the README's notation (10⁻⁶, λ₃, ±); the y axis labels every decade as a
power of ten. The legend goes in the corner asked for, and writing fails if
it would cover a plotted point or line, so that it never hides data.

    plot = Plot("title", "x label", "y label", x_range=(0, 20), y_range=(1e-8, 1), x_log=False)
    plot.x_ticks([0, 5, 10]); plot.y_decades()
    plot.line([(x, y), ...], "#1f5fa8", marker="circle", label="series")
    plot.line([...], "black", dashed=True, label="reference")
    plot.text(x, y, "note"); plot.write("docs/figure.svg")
"""

import math

WIDTH, HEIGHT = 640, 440
SUPERSCRIPT = str.maketrans("-0123456789", "⁻⁰¹²³⁴⁵⁶⁷⁸⁹")
# Width of a legend character in pixels at font size 12, generous enough
# for any sans-serif face, so that the legend's box is never too small.
CHARACTER_WIDTH = 7.5


def power_of_ten(k):
    """10 to the k in the README's notation: 10⁻⁶, 10⁰, 10²."""
    return "10" + str(k).translate(SUPERSCRIPT)
LEFT, RIGHT, TOP, BOTTOM = 80, 30, 40, 60


class Plot:
    def __init__(self, title, x_label, y_label, x_range, y_range, x_log=False):
        self.x_range, self.y_range, self.x_log = x_range, y_range, x_log
        self.legend = []
        self.drawn = []  # every plotted segment, in pixels, for the legend's check
        self.parts = [
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
            'font-family="sans-serif" font-size="12">' % (WIDTH, HEIGHT, WIDTH, HEIGHT),
            '<rect width="100%" height="100%" fill="white"/>',
            '<text x="%d" y="22" text-anchor="middle" font-size="14">%s</text>' % (WIDTH // 2, title),
        ]
        self.frame = [
            '<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="black"/>'
            % (LEFT, TOP, WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM),
            '<text x="%d" y="%d" text-anchor="middle">%s</text>' % ((LEFT + WIDTH - RIGHT) // 2, HEIGHT - 18, x_label),
            '<text x="18" y="%d" text-anchor="middle" transform="rotate(-90 18 %d)">%s</text>'
            % ((TOP + HEIGHT - BOTTOM) // 2, (TOP + HEIGHT - BOTTOM) // 2, y_label),
        ]

    def x_of(self, x):
        lo, hi = self.x_range
        if self.x_log:
            x, lo, hi = math.log10(x), math.log10(lo), math.log10(hi)
        return LEFT + (x - lo) / (hi - lo) * (WIDTH - LEFT - RIGHT)

    def y_of(self, y):
        lo, hi = (math.log10(v) for v in self.y_range)
        return TOP + (hi - math.log10(y)) / (hi - lo) * (HEIGHT - TOP - BOTTOM)

    def inside(self, point):
        x, y = point
        return (y > 0 and math.isfinite(y) and self.y_range[0] <= y <= self.y_range[1]
                and self.x_range[0] <= x <= self.x_range[1])

    def x_ticks(self, values):
        for x in values:
            px = self.x_of(x)
            self.parts.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#ddd"/>'
                              % (px, TOP, px, HEIGHT - BOTTOM))
            self.parts.append('<text x="%.1f" y="%d" text-anchor="middle">%g</text>' % (px, HEIGHT - BOTTOM + 18, x))

    def y_decades(self, step=1):
        lo, hi = (round(math.log10(v)) for v in self.y_range)
        for k in range(lo, hi + 1, step):
            py = self.y_of(10.0 ** k)
            self.parts.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>'
                              % (LEFT, py, WIDTH - RIGHT, py))
            self.parts.append('<text x="%d" y="%.1f" text-anchor="end">%s</text>' % (LEFT - 6, py + 4,
                                                                                power_of_ten(k)))

    def marker(self, shape, px, py, colour):
        if shape == "circle":
            return '<circle cx="%.1f" cy="%.1f" r="4" fill="%s"/>' % (px, py, colour)
        if shape == "square":
            return '<rect x="%.1f" y="%.1f" width="8" height="8" fill="%s"/>' % (px - 4, py - 4, colour)
        return '<path d="M%.1f %.1fl5 8h-10z" fill="%s"/>' % (px, py - 5, colour)  # triangle

    def line(self, points, colour, marker=None, dashed=False, width=1.0, label=None):
        """Points outside the axes (or not positive) are left out."""
        shown = [p for p in points if self.inside(p)]
        pixels = [(self.x_of(x), self.y_of(y)) for x, y in shown]
        self.drawn += list(zip(pixels, pixels[1:])) + [(p, p) for p in pixels]
        dash = ' stroke-dasharray="6,4"' if dashed else ""
        self.parts.append('<polyline fill="none" stroke="%s" stroke-width="%g"%s points="%s"/>'
                          % (colour, width, dash, " ".join("%.1f,%.1f" % (self.x_of(x), self.y_of(y))
                                                           for x, y in shown)))
        if marker:
            self.parts += [self.marker(marker, self.x_of(x), self.y_of(y), colour) for x, y in shown]
        if label:
            self.legend.append((label, colour, marker, dashed))

    def hline(self, y, text, colour="gray"):
        py = self.y_of(y)
        self.parts.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="%s" stroke-dasharray="6,4"/>'
                          % (LEFT, py, WIDTH - RIGHT, py, colour))
        self.parts.append('<text x="%d" y="%.1f" fill="%s">%s</text>' % (LEFT + 8, py - 6, colour, text))

    def text(self, x, y, text):
        self.parts.append('<text x="%.1f" y="%.1f">%s</text>' % (self.x_of(x), self.y_of(y), text))

    def covers_data(self, left, top, right, bottom):
        """Whether the box (in pixels) touches a plotted segment or point."""
        def inside(x, y):
            return left <= x <= right and top <= y <= bottom
        for (x1, y1), (x2, y2) in self.drawn:
            steps = 1 + int(max(abs(x2 - x1), abs(y2 - y1)))
            if any(inside(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps) for i in range(steps + 1)):
                return True
        return False

    def write(self, path, legend_at="bottom-left"):
        top = legend_at.startswith("top")
        right = legend_at.endswith("right")
        width = 30 + CHARACTER_WIDTH * max((len(label) for label, _, _, _ in self.legend), default=0)
        base = TOP + 18 if top else HEIGHT - BOTTOM - 4 - 18 * len(self.legend)
        lx = WIDTH - RIGHT - width + 2 if right else LEFT + 18
        # The box around the legend's lines, widened by a marker's size: it
        # must lie within the frame and touch no plotted line or point.
        box = (lx - 17, base - 19, lx - 3 + width, base + 18 * (len(self.legend) - 1) + 11)
        if self.legend and (self.covers_data(*box) or box[0] < LEFT or box[2] > WIDTH - RIGHT):
            raise ValueError("the legend at %s of %s would cover the data: choose another corner" % (legend_at, path))
        for index, (label, colour, marker, dashed) in enumerate(self.legend):
            ly = base + 18 * index
            if marker:
                self.parts.append(self.marker(marker, lx, ly - 4, colour))
            else:
                dash = ' stroke-dasharray="6,4"' if dashed else ""
                self.parts.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s"%s/>'
                                  % (lx - 8, ly - 4, lx + 8, ly - 4, colour, dash))
            self.parts.append('<text x="%d" y="%d">%s</text>' % (lx + 14, ly, label))
        with open(path, "w", newline="\n", encoding="utf-8") as out:
            out.write("\n".join(self.parts + self.frame + ["</svg>"]) + "\n")
