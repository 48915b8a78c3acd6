"""The one place where samples become figures: medians, ranges and how
each is written in a table.

A sample is a number, or None for a try that never came (a sound never
heard, say): a figure counts those apart ("never in 2") rather than
leaving them out silently. Every figure is written with a fixed number of
decimals, given by the caller, so that a median of an even count of
samples looks like the samples themselves.
"""

NOT_MEASURED = "n/a"


def measured(samples):
    """The samples that came, sorted."""
    return sorted(s for s in samples if s is not None)


def median(samples):
    """The middle sample, or the mean of the two middle ones; None when no
    sample came."""
    values = measured(samples)
    if not values:
        return None
    middle = len(values) // 2
    if len(values) % 2:
        return values[middle]
    return (values[middle - 1] + values[middle]) / 2


def number(value, decimals, scale=1.0):
    """A value as a table shows it; scale turns the samples' unit into the
    figure's (kB into MB, for instance)."""
    if value is None:
        return NOT_MEASURED
    return f"{value / scale:.{decimals}f}"


def figure(samples, decimals, scale=1.0):
    """The median."""
    return number(median(samples), decimals, scale)


def spread(samples, decimals, scale=1.0):
    """The least and the greatest sample, "38.3 to 44.7"."""
    values = measured(samples)
    if not values:
        return NOT_MEASURED
    return f"{number(values[0], decimals, scale)} to {number(values[-1], decimals, scale)}"


def worst(samples, decimals):
    """The greatest sample, for errors whose median is near nothing."""
    values = measured(samples)
    return number(values[-1], decimals) if values else NOT_MEASURED


def with_spread(samples, decimals, scale=1.0):
    """A table cell of median and range, "40.6 (38.3 to 44.7)", with the
    tries that never came counted: "84.2 (82.0 to 86.7), never in 1", or
    "never" when none came."""
    samples = list(samples)
    if not samples:
        return NOT_MEASURED
    never = sum(1 for s in samples if s is None)
    if never == len(samples):
        return "never"
    cell = f"{figure(samples, decimals, scale)} ({spread(samples, decimals, scale)})"
    return cell + (f", never in {never}" if never else "")


def slope(points):
    """The least-squares slope of (x, y) points; None with fewer than two
    distinct x."""
    n = len(points)
    if n < 2:
        return None
    sum_x = sum(x for x, _ in points)
    sum_y = sum(y for _, y in points)
    sum_xx = sum(x * x for x, _ in points)
    sum_xy = sum(x * y for x, y in points)
    denominator = n * sum_xx - sum_x * sum_x
    if denominator == 0:
        return None
    return (n * sum_xy - sum_x * sum_y) / denominator


def distinct(values):
    """The distinct values, in order, joined as "17/18"."""
    return "/".join(str(v) for v in sorted(set(values)))
