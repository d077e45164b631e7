// Screenshots of the page set against the native build's of the same screen: both PNGs
// decoded, every channel of every pixel compared. Boxes of nodes that animate on their own
// (a turning light, sparkles) are left out, named by the caller in design units.
import fs from "node:fs";
import { decodePng } from "../../app/web/page/png.mjs";

// A pixel counts as different when a channel differs by more than TOLERANCE; the
// screens match when at most SHARE of the compared pixels do (sprite edges filtered by
// another GPU: 0.01-0.04% of the pixels here; a page drawn at CSS size and stretched to
// the device's pixels differs in 4%).
export const TOLERANCE = 24;
export const SHARE = 0.002;

export function compareScreens(browserFile, nativeFile, design, masks = []) {
  const a = decodePng(fs.readFileSync(browserFile), browserFile);
  const b = decodePng(fs.readFileSync(nativeFile), nativeFile);
  if (a.width !== b.width || a.height !== b.height) {
    return { ok: false, why: `sizes differ: ${a.width}x${a.height} vs ${b.width}x${b.height}` };
  }
  const scale = a.width / design.w;
  const masked = (x, y) => masks.some((box) => {
    const left = box.x * scale, right = (box.x + box.w) * scale;
    const top = (design.h - box.y - box.h) * scale, bottom = (design.h - box.y) * scale;
    return x >= left && x < right && y >= top && y < bottom;
  });
  let compared = 0, different = 0, worst = 0;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      if (masks.length && masked(x, y)) continue;
      ++compared;
      const at = (y * a.width + x) * 4;
      let most = 0;
      for (let c = 0; c < 3; ++c) most = Math.max(most, Math.abs(a.rgba[at + c] - b.rgba[at + c]));
      worst = Math.max(worst, most);
      if (most > TOLERANCE) ++different;
    }
  }
  const share = different / compared;
  return { ok: share <= SHARE, share, different, compared, worst,
    why: `${different} of ${compared} pixels (${(share * 100).toFixed(3)}%) differ by more than ${TOLERANCE}` };
}
