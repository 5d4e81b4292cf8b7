// qr-entry.mjs: what the build bundles into kettavo-hub-qr.js with the QR
// code maker, loaded only when the caregivers open the facility server's
// form: window.kettavoHubQr(text) draws a text as a QR code, an SVG element
// of dark squares on a light ground with the code's quiet zone.
import qrcode from 'qrcode-generator';

const SVG = 'http://www.w3.org/2000/svg';
const QUIET = 4;

globalThis.kettavoHubQr = function draw(text) {
  // The link is ASCII (base64url after the address), read in byte mode;
  // error correction level M, the size chosen to fit.
  const code = qrcode(0, 'M');
  code.addData(text, 'Byte');
  code.make();
  const count = code.getModuleCount();
  const size = count + 2 * QUIET;
  let path = '';
  for (let row = 0; row < count; row++) {
    for (let col = 0; col < count; col++) {
      if (code.isDark(row, col)) path += 'M' + (col + QUIET) + ' ' + (row + QUIET) + 'h1v1h-1z';
    }
  }
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', '0 0 ' + size + ' ' + size);
  svg.setAttribute('shape-rendering', 'crispEdges');
  const ground = document.createElementNS(SVG, 'rect');
  ground.setAttribute('width', String(size));
  ground.setAttribute('height', String(size));
  ground.setAttribute('fill', '#ffffff');
  const dark = document.createElementNS(SVG, 'path');
  dark.setAttribute('d', path);
  dark.setAttribute('fill', '#000000');
  svg.append(ground, dark);
  svg.dataset.modules = String(count);
  return svg;
};
