// hub-chart.js: the caregivers' page's two charts, drawn as SVG at their
// box's own width so their type keeps its size: a player's share of right
// answers week by week (a small line in the players list), and their last
// sessions from every device as the records view draws a device's (the
// share as a line on the left axis, right and wrong answers as one bar on
// the right). The page's CSP allows no style attribute: sizes and colours
// are SVG attributes and the records view's classes. window.KettavoHubChart.
'use strict';

(function () {
  const SVG_NS = 'http://www.w3.org/2000/svg';

  function svg(name, attributes, text) {
    const el = document.createElementNS(SVG_NS, name);
    for (const [key, value] of Object.entries(attributes)) el.setAttribute(key, String(value));
    if (text !== undefined) el.textContent = text;
    return el;
  }

  // weeks: [{week, share (percent or null)}], the oldest first; label: its
  // text alternative. The weeks without an answer leave a gap in the line.
  function trend(weeks, label) {
    const width = 240, height = 64, pad = 8;
    const chart = svg('svg', {width, height, viewBox: `0 0 ${width} ${height}`, role: 'img',
                              'aria-label': label, class: 'trend'});
    chart.appendChild(svg('line', {x1: pad, x2: width - pad, y1: height - pad, y2: height - pad,
                                   class: 'chart-axis'}));
    chart.appendChild(svg('line', {x1: pad, x2: width - pad, y1: height / 2, y2: height / 2,
                                   class: 'chart-grid'}));
    const slot = (width - 2 * pad) / weeks.length;
    const xOf = (i) => pad + slot * (i + 0.5);
    const yOf = (share) => height - pad - ((height - 2 * pad) * share) / 100;
    let run = [];
    const flush = () => {
      if (run.length > 1) {
        chart.appendChild(svg('polyline', {points: run.map((p) => p.join(',')).join(' '),
                                           class: 'share-line'}));
      }
      run = [];
    };
    weeks.forEach((w, i) => {
      if (w.share === null) {
        flush();
        return;
      }
      run.push([xOf(i), yOf(w.share)]);
      chart.appendChild(svg('circle', {cx: xOf(i), cy: yOf(w.share), r: 4, class: 'share-point',
                                       'data-percent': Math.round(w.share)}));
    });
    flush();
    return chart;
  }

  // The tick step of the count axis: four round steps from zero up to `most`.
  function countStep(most) {
    const wanted = Math.max(1, most / 4);
    for (let power = 1; ; power *= 10) {
      for (const f of [1, 2, 2.5, 5]) {
        const step = f * power;
        if (Number.isInteger(step) && step >= wanted) return step;
      }
    }
  }

  // sessions: the shown ones, the oldest first, each {correct, wrong, when}
  // (when: the time as the table shows it); texts: {share, answers, order,
  // correct, wrong}, the axis titles and the bars' parts by name.
  function sessions(box, shown, texts, labelledBy, describedBy) {
    const width = Math.max(260, Math.floor(box.clientWidth));
    const font = width < 640 ? 20 : 22;
    const height = width < 640 ? 320 : 400;
    const left = font * 3.2, right = width - font * 2.4, top = font * 2.4, bottom = height - font * 3.4;
    const slot = (right - left) / Math.max(1, shown.length);
    const xOf = (i) => left + slot * (i + 0.5);
    const shareY = (percent) => bottom - ((bottom - top) * percent) / 100;
    const answered = (s) => s.correct + s.wrong;
    const step = countStep(Math.max(0, ...shown.map(answered)));
    const countY = (n) => bottom - ((bottom - top) * n) / (step * 4);
    const chart = svg('svg', {width, height, viewBox: `0 0 ${width} ${height}`, role: 'img',
                              'font-size': font, 'aria-labelledby': labelledBy,
                              'aria-describedby': describedBy});
    for (let q = 0; q <= 4; q++) {
      const y = shareY(q * 25);
      chart.appendChild(svg('line', {x1: left, x2: right, y1: y, y2: y, class: q === 0 ? 'chart-axis' : 'chart-grid'}));
      chart.appendChild(svg('text', {x: left - 8, y, 'text-anchor': 'end', 'dominant-baseline': 'middle',
                                     class: 'chart-tick'}, q * 25 + '%'));
      chart.appendChild(svg('text', {x: right + 8, y, 'dominant-baseline': 'middle',
                                     class: 'chart-tick count-tick'}, String(step * q)));
    }
    chart.appendChild(svg('text', {x: 0, y: font, class: 'chart-title-text'}, texts.share));
    chart.appendChild(svg('text', {x: width, y: font, 'text-anchor': 'end', class: 'chart-title-text'},
                          texts.answers));
    chart.appendChild(svg('text', {x: (left + right) / 2, y: height - font * 0.4, 'text-anchor': 'middle',
                                   class: 'chart-title-text'}, texts.order));
    const every = Math.max(1, Math.ceil(shown.length / Math.max(1, Math.floor((right - left) / (font * 2)))));
    const barWidth = Math.max(2, Math.min(slot * 0.6, font * 2.5));
    const points = [];
    shown.forEach((s, i) => {
      const last = i === shown.length - 1;
      if (last || (i % every === 0 && shown.length - 1 - i >= every)) {
        chart.appendChild(svg('text', {x: xOf(i), y: bottom + font * 1.3, 'text-anchor': 'middle',
                                       class: 'chart-tick'}, String(i + 1)));
      }
      if (!answered(s)) return;
      const bar = svg('g', {class: 'answers-bar'});
      bar.appendChild(svg('title', {}, `${s.when}: ${texts.correct} ${s.correct}, ${texts.wrong} ${s.wrong}`));
      const rightTop = countY(s.correct), wrongTop = countY(answered(s));
      if (s.correct) {
        bar.appendChild(svg('rect', {x: xOf(i) - barWidth / 2, y: rightTop, width: barWidth,
                                     height: bottom - rightTop, class: 'right-bar', 'data-count': s.correct}));
      }
      if (s.wrong) {
        bar.appendChild(svg('rect', {x: xOf(i) - barWidth / 2, y: wrongTop, width: barWidth,
                                     height: rightTop - wrongTop, class: 'wrong-bar', 'data-count': s.wrong}));
      }
      chart.appendChild(bar);
      points.push({x: xOf(i), y: shareY((100 * s.correct) / answered(s)), s});
    });
    if (points.length > 1) {
      chart.appendChild(svg('polyline', {points: points.map((p) => p.x + ',' + p.y).join(' '), class: 'share-line'}));
    }
    for (const p of points) {
      const percent = Math.round((100 * p.s.correct) / answered(p.s));
      const dot = svg('circle', {cx: p.x, cy: p.y, r: Math.min(font * 0.35, slot * 0.45),
                                 class: 'share-point', 'data-percent': percent});
      dot.appendChild(svg('title', {}, `${p.s.when}: ${percent}%`));
      chart.appendChild(dot);
    }
    box.replaceChildren(chart);
  }

  window.KettavoHubChart = Object.freeze({trend, sessions});
})();
