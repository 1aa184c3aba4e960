// Pictures decoded by the browser, for the page and its worker alike. Our own
// header reader judged the picture first, so that a picture bomb is refused
// before any decoder sees it.
"use strict";

async function decodePicture(blob) {
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d", { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  const data = context.getImageData(0, 0, bitmap.width, bitmap.height, { colorSpace: "srgb" });
  bitmap.close();
  return { rgba: new Uint8Array(data.data.buffer), width: data.width, height: data.height };
}

