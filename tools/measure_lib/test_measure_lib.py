"""The pure parts of tools/measure: the figures made of samples, and how a
run's sections replace their last run's in the document.
Run from tools/: python3 -m unittest measure_lib.test_measure_lib"""

import os
import tempfile
import unittest

from . import document
from . import figures
from . import scales


class FiguresTest(unittest.TestCase):
    def test_median_and_spread(self):
        cases = [
            # samples, decimals, scale, median, spread
            ([3.0, 1.0, 2.0], 1, 1, "2.0", "1.0 to 3.0"),
            ([0.69, 0.71], 2, 1, "0.70", "0.69 to 0.71"),  # an even count: the mean of two
            ([13312, 13414, 13516], 1, 1024, "13.1", "13.0 to 13.2"),  # kB as MB
            ([None, 4.0, None, 2.0], 1, 1, "3.0", "2.0 to 4.0"),  # tries that never came
            ([], 1, 1, "n/a", "n/a"),
        ]
        for samples, decimals, scale, median, spread in cases:
            with self.subTest(samples=samples):
                self.assertEqual(figures.figure(samples, decimals, scale), median)
                self.assertEqual(figures.spread(samples, decimals, scale), spread)

    def test_a_cell_counts_what_never_came(self):
        self.assertEqual(figures.with_spread([84.2, None, 86.7, 82.0], 1),
                         "84.2 (82.0 to 86.7), never in 1")
        self.assertEqual(figures.with_spread([None, None], 1), "never")
        self.assertEqual(figures.with_spread([], 1), "n/a")
        self.assertEqual(figures.worst([0.001, 0.021, 0.002], 3), "0.021")

    def test_slope(self):
        self.assertAlmostEqual(figures.slope([(26, 100), (27, 102), (28, 104)]), 2.0)
        self.assertIsNone(figures.slope([(26, 100)]))
        self.assertIsNone(figures.slope([(26, 100), (26, 101)]))


class ScalesTest(unittest.TestCase):
    def test_cases_and_their_outputs(self):
        case = "1920x1080@1.75,1280x1024@1"
        self.assertEqual(scales.screens_of(case), [(1920, 1080, "1.75"), (1280, 1024, "1")])
        self.assertEqual(scales.label(case), "1920×1080 at 175 % + 1280×1024 at 100 %")
        # sway drops the fraction of a logical size: 2560 / 1.5 is 1706.67.
        self.assertEqual(scales.logical_width(2560, "1.5"), 1706)
        self.assertEqual(scales.logical_width(1920, "1.25"), 1536)

    def test_pixels_differing(self):
        picture = bytes(3 * 10000)
        changed = bytearray(picture)
        changed[0] = 1              # the first pixel
        changed[3 * 5000 + 2] = 1   # one in the middle, in its last byte
        changed[-3:] = b"\x01\x01\x01"  # the last, all three bytes
        cases = [
            (picture, picture, 0),
            (bytes(changed), picture, 3),
            (picture[:-3], picture, 10000),  # another size: every pixel
        ]
        for shot, expected, differing in cases:
            with self.subTest(differing=differing):
                self.assertEqual(scales.pixels_differing(shot, expected), differing)


class DocumentTest(unittest.TestCase):
    def section(self, key, text):
        return document.Section(key, f"## {key}", [text])

    def written(self, path, *sections):
        document.write(path, list(sections))
        with open(path, encoding="utf-8") as file:
            return file.read()

    def test_a_run_replaces_only_its_own_sections(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "docs", "figures.md")
            self.written(path, self.section("monitors", "old monitors"),
                         self.section("x11", "old x11"))
            text = self.written(path, self.section("x11", "new x11"))
            self.assertTrue(text.startswith(document.HEAD))
            self.assertIn("new x11", text)
            self.assertNotIn("old x11", text)
            self.assertIn("old monitors", text)
            # In the document's order, whatever the order of the runs.
            self.assertLess(text.index("new x11"), text.index("old monitors"))

    def test_text_outside_the_markers_stays(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "figures.md")
            self.written(path, self.section("wayland", "figures"))
            with open(path, encoding="utf-8") as file:
                text = file.read()
            with open(path, "w", encoding="utf-8") as file:
                file.write(text.replace("# Figures", "# An old head") +
                           "\n## Kept by hand\n\nmeasured on its own\n")
            text = self.written(path, self.section("x11", "more"),
                                self.section("not-in-order", "last"))
            self.assertTrue(text.startswith(document.HEAD))
            self.assertNotIn("An old head", text)
            self.assertEqual(list(document.sections_of(text)), ["x11", "wayland", "not-in-order"])
            # The hand-kept text after the marked sections, whatever came new.
            self.assertTrue(text.endswith("<!-- tools/measure: not-in-order end -->\n\n"
                                          "## Kept by hand\n\nmeasured on its own\n"))
            self.assertEqual(self.written(path), text)


if __name__ == "__main__":
    unittest.main()
