// plot: the table that --trace writes on standard error, drawn with uPlot.
//
//   rootstep   |correction| and |f(iterate)| per step, on a log scale: the
//              number of correct digits grows by about 1.618 a step;
//   eigpair    the change of the estimate from one fit to the next,
//              |lambda_k - lambda_(k-1)|, on a log scale;
//   quadpanel  the integrand 4/(t^2 + 1) and its values at the two Gauss
//              nodes of every panel shown in the trace.
//
// A panel count sweep is drawn as |printed - 2 pi| against m on log-log
// scales, with the rule's fourth-order bound (32/45) m^-4. The chart library
// is loaded the first time a plot is drawn.

let library = null;

function uPlotLibrary() {
  library ??= import('../vendor/uplot.js').then((made) => made.default);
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

const BLUE = '#1f5fa8';
const RED = '#c0392b';
const GREEN = '#1e8449';

function line(label, stroke) {
  return { label, stroke, width: 2, points: { show: true, size: 6 } };
}

function dots(label, stroke) {
  return { label, stroke, fill: stroke, paths: () => null, points: { show: true, size: 7, fill: stroke } };
}

// { title, x label, y label, log x, data, series } for one program's trace,
// or null when it has no rows to draw.
function traceChart(program, rows) {
  if (rows.length === 0) {
    return null;
  }
  if (program === 'rootstep') {
    return {
      title: 'rootstep: the secant steps',
      x: 'step',
      y: 'magnitude',
      data: [rows.map((r) => r[0]), rows.map((r) => positive(Math.abs(r[3]))), rows.map((r) => positive(Math.abs(r[2])))],
      series: [line('|correction|', BLUE), line('|f(iterate)|', RED)],
    };
  }
  if (program === 'eigpair') {
    const changes = rows.slice(1).map((r, k) => Math.hypot(r[4] - rows[k][4], r[5] - rows[k][5]));
    return {
      title: 'eigpair: change of the estimate from one fit to the next',
      x: 'iteration',
      y: '|λ(k) − λ(k−1)|',
      data: [rows.slice(1).map((r) => r[0]), changes.map(positive)],
      series: [line('|λ(k) − λ(k−1)|', BLUE)],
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
  };
}

// Tick labels that stay short on a log scale: 0.001, 1e-05.
function ticks(plot, values) {
  return values.map((v) => (v === null ? '' : Math.abs(v) >= 1e-3 && Math.abs(v) < 1e4 ? String(v) : v.toExponential(0)));
}

async function draw(element, chart) {
  element.replaceChildren();
  const uPlot = await uPlotLibrary();
  const log = chart.linear ? 1 : 3;
  const options = {
    title: chart.title,
    width: Math.max(element.clientWidth, 280),
    height: 280,
    scales: { x: { time: false, distr: chart.logX ? 3 : 1 }, y: { distr: log } },
    axes: [{ label: chart.x, values: chart.logX ? ticks : undefined }, { label: chart.y, size: 70, values: chart.linear ? undefined : ticks }],
    series: [{ label: chart.x }, ...chart.series],
  };
  const plot = new uPlot(options, chart.data, element);
  new ResizeObserver(() => plot.setSize({ width: Math.max(element.clientWidth, 280), height: 280 })).observe(element);
  return true;
}

// Draws the trace that `program` wrote; false when there is nothing to draw.
export async function drawTrace(element, program, trace) {
  const chart = traceChart(program, traceRows(trace));
  if (chart === null) {
    element.replaceChildren();
    return false;
  }
  return draw(element, chart);
}

// Draws a sweep over panel counts: points are { m, printed }.
export async function drawSweep(element, points) {
  const exact = 2 * Math.PI;
  return draw(element, {
    title: 'quadpanel: error against 2π over [−1, 1]',
    x: 'panels m',
    y: 'error',
    logX: true,
    data: [
      points.map((p) => p.m),
      points.map((p) => positive(Math.abs(p.printed - exact))),
      points.map((p) => (32 / 45) * p.m ** -4),
    ],
    series: [line('|printed − 2π|', BLUE), { label: 'bound (32/45) m⁻⁴', stroke: RED, dash: [6, 4], width: 1.5 }],
  });
}
