// plot: the table that --trace writes on standard error, drawn with uPlot.
//
//   rootstep   |correction| and |f(iterate)| per step, on a log scale: the
//              number of correct digits grows by about 1.618 a step;
//   eigpair    the change of the estimate from one fit to the next,
//              |λ(k) − λ(k−1)|, on a log scale;
//   quadpanel  the integrand 4/(t² + 1) and its values at the two Gauss
//              nodes of every panel shown in the trace.
//
// A panel count sweep is drawn as |printed − 2π| against m on log-log
// scales, with the rule's fourth-order bound (32/45) m⁻⁴.
//
// Nothing here depends on the browser's language: every number on the axes
// and in the legend is written by this module, a log axis labels its
// decades as 10⁻⁵, 10⁰, 10³ and nothing else, and the legend under the plot
// shows each series' last value without hovering. The chart library is
// loaded the first time a plot is drawn; when it cannot be, the plot's box
// says so and what to do.

let library = null;

function uPlotLibrary() {
  library ??= import('uplot').then(
    (made) => made.default,
    (error) => {
      library = null; // tried again at the next plot
      throw error;
    },
  );
  return library;
}

// The rows of a trace: every line that does not start with '#', as numbers.
export function traceRows(text) {
  return text
    .split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => line.trim().split(/\s+/).map(Number));
}

// A value a log scale can show, or null.
function positive(value) {
  return Number.isFinite(value) && value > 0 ? value : null;
}

const SUPERSCRIPT = { '-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };

function powerOfTen(exponent) {
  return `10${String(exponent).replace(/./g, (c) => SUPERSCRIPT[c])}`;
}

// A number in the README's notation, to four significant digits: 0.01234,
// 1.879, 4.521 × 10⁻⁶.
export function formatNumber(value) {
  if (!Number.isFinite(value)) {
    return String(value);
  }
  if (value === 0 || (Math.abs(value) >= 1e-3 && Math.abs(value) < 1e4)) {
    return String(Number(value.toPrecision(4)));
  }
  const [mantissa, exponent] = value.toExponential(3).split('e');
  return `${Number(mantissa)} × ${powerOfTen(Number(exponent))}`;
}

// Tick labels of a log10 axis: its decades (every second or third one when
// there are many), and nothing in between.
function decades(plot, values) {
  const exponents = values.map((v) => {
    const k = Math.round(Math.log10(v));
    return v > 0 && Math.abs(v / 10 ** k - 1) < 1e-9 ? k : null;
  });
  const step = Math.max(1, Math.ceil(exponents.filter((k) => k !== null).length / 8));
  return exponents.map((k) => (k !== null && k % step === 0 ? powerOfTen(k) : ''));
}

// Tick labels of a linear axis.
function plain(plot, values) {
  return values.map((v) => (v === null ? '' : String(Number(v.toPrecision(6)))));
}

const BLUE = '#1f5fa8';
const RED = '#c0392b';
const GREEN = '#1e8449';

function line(label, stroke) {
  return { label, stroke, width: 2, points: { show: true, size: 6 } };
}

function dots(label, stroke) {
  return { label, stroke, fill: stroke, paths: () => null, points: { show: true, size: 7, fill: stroke } };
}

// The last point of a series that has a value: "label = value at x".
function lastValue(label, xName, xs, ys) {
  for (let i = ys.length - 1; i >= 0; i--) {
    if (ys[i] !== null && Number.isFinite(ys[i])) {
      return `${label} = ${formatNumber(ys[i])} at ${xName} ${formatNumber(xs[i])}`;
    }
  }
  return `${label}: no value to show`;
}

// { title, x, y, data, series, legend, scales } for one program's trace, or
// null when it has no rows to draw.
export function traceChart(program, rows) {
  if (rows.length === 0) {
    return null;
  }
  if (program === 'rootstep') {
    const steps = rows.map((r) => r[0]);
    const corrections = rows.map((r) => positive(Math.abs(r[3])));
    const values = rows.map((r) => positive(Math.abs(r[2])));
    return {
      title: 'rootstep: the secant steps',
      x: 'step',
      y: 'magnitude',
      data: [steps, corrections, values],
      series: [line('|correction|', BLUE), line('|f(iterate)|', RED)],
      legend: [lastValue('|correction|', 'step', steps, corrections), lastValue('|f(iterate)|', 'step', steps, values)],
    };
  }
  if (program === 'eigpair') {
    const iterations = rows.slice(1).map((r) => r[0]);
    const changes = rows.slice(1).map((r, k) => positive(Math.hypot(r[4] - rows[k][4], r[5] - rows[k][5])));
    return {
      title: 'eigpair: change of the estimate from one fit to the next',
      x: 'iteration',
      y: '|λ(k) − λ(k−1)|',
      data: [iterations, changes],
      series: [line('|λ(k) − λ(k−1)|', BLUE)],
      legend: [lastValue('|λ(k) − λ(k−1)|', 'iteration', iterations, changes)],
    };
  }
  // quadpanel: the integrand on a fine grid, and its values at the nodes.
  const nodes = new Map();
  for (const r of rows) {
    nodes.set(r[2], r[4]);
    nodes.set(r[3], r[5]);
  }
  const positions = [...nodes.keys()].filter(Number.isFinite);
  if (positions.length === 0) {
    return null;
  }
  const low = Math.min(...positions);
  const high = Math.max(...positions);
  const margin = (high - low) * 0.1 || 1;
  const grid = Array.from({ length: 201 }, (_, i) => low - margin + ((high - low + 2 * margin) * i) / 200);
  const xs = [...new Set([...grid, ...positions])].sort((a, b) => a - b);
  return {
    title: 'quadpanel: the integrand at the Gauss nodes',
    x: 't',
    y: '4/(t² + 1)',
    linear: true,
    data: [xs, xs.map((t) => 4 / (t * t + 1)), xs.map((t) => (nodes.has(t) ? nodes.get(t) : null))],
    series: [{ label: '4/(t² + 1)', stroke: GREEN, width: 1.5, points: { show: false } }, dots('f at the nodes', RED)],
    legend: ['4/(t² + 1), the integrand', `f at the nodes: ${positions.length} nodes of ${rows.length} panels`],
  };
}

// The chart of a sweep over panel counts: points are { m, printed }.
export function sweepChart(points) {
  const exact = 2 * Math.PI;
  const counts = points.map((p) => p.m);
  const errors = points.map((p) => positive(Math.abs(p.printed - exact)));
  const bound = points.map((p) => (32 / 45) * p.m ** -4);
  return {
    title: 'quadpanel: error against 2π over [−1, 1]',
    x: 'panels m',
    y: 'error',
    logX: true,
    data: [counts, errors, bound],
    series: [line('|printed − 2π|', BLUE), { label: 'bound (32/45) m⁻⁴', stroke: RED, dash: [6, 4], width: 1.5 }],
    legend: [lastValue('|printed − 2π|', 'm', counts, errors), lastValue('bound (32/45) m⁻⁴', 'm', counts, bound)],
  };
}

// The plot library could not be loaded; `message` says why.
export class PlotError extends Error {}

function showLegend(legendElement, chart) {
  legendElement.replaceChildren(
    ...chart.legend.map((text, index) => {
      const item = document.createElement('li');
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = chart.series[index].stroke;
      item.append(swatch, text);
      return item;
    }),
  );
}

// Draws `chart` (or clears the plot when it is null) into `element`, and
// its legend into `legendElement`; rejects with a PlotError when the chart
// library cannot be loaded.
export async function draw(element, legendElement, chart) {
  element.replaceChildren();
  legendElement.replaceChildren();
  if (chart === null) {
    return false;
  }
  let uPlot;
  try {
    uPlot = await uPlotLibrary();
  } catch (error) {
    throw new PlotError(`the plot library could not be loaded (${error.message})`);
  }
  const options = {
    title: chart.title,
    width: Math.max(element.clientWidth, 280),
    height: 260,
    legend: { show: false },
    scales: {
      x: { time: false, distr: chart.logX ? 3 : 1, log: chart.logX ? 2 : 10 },
      y: { distr: chart.linear ? 1 : 3 },
    },
    axes: [
      { label: chart.x, values: plain },
      { label: chart.y, size: 60, values: chart.linear ? plain : decades },
    ],
    series: [{ label: chart.x }, ...chart.series],
  };
  const plot = new uPlot(options, chart.data, element);
  element.setAttribute('aria-label', `Plot: ${chart.title}. ${chart.legend.join('; ')}.`);
  showLegend(legendElement, chart);
  new ResizeObserver(() => plot.setSize({ width: Math.max(element.clientWidth, 280), height: 260 })).observe(element);
  return true;
}
