"""Image checks and thumbnails, run in worker processes: decoding a large image holds the Python
interpreter in long stretches, which in a thread of the service would still stall its event loop.
Only Pillow is imported here, so that a worker starts quickly."""

import os
import time

from PIL import Image, ImageOps

THUMBNAIL_SIZE = (400, 400)
MAX_IMAGE_PIXELS = 80_000_000
_IMAGE_EXT = {"PNG": ".png", "JPEG": ".jpg", "GIF": ".gif", "BMP": ".bmp", "WEBP": ".webp",
              "TIFF": ".tif", "ICO": ".ico"}

# Pillow's own bomb check warns between one and two times this and raises above; _open refuses
# everything above from the header, before decoding.
Image.MAX_IMAGE_PIXELS = MAX_IMAGE_PIXELS


def _open(path: str):
    img = Image.open(path)
    if img.width * img.height > MAX_IMAGE_PIXELS:
        img.close()
        raise ValueError("too many pixels")
    return img


def image_extension(path: str) -> str:
    """The stored extension of a decodable image of sane pixel size; "" for anything else."""
    try:
        with _open(path) as img:
            img.verify()
            fmt = img.format
    except Exception:
        return ""
    return _IMAGE_EXT.get(fmt, ".img")


def write_thumbnail(src: str, dst: str) -> bool:
    """A PNG of at most 400 × 400, turned upright; False when the image cannot be decoded."""
    try:
        with _open(src) as img:
            img.draft("RGB", THUMBNAIL_SIZE)
            # Reduced first, turned upright after: no full-size copy of a large image.
            img.thumbnail(THUMBNAIL_SIZE)
            thumb = ImageOps.exif_transpose(img)
            if thumb.mode not in ("RGB", "RGBA"):
                thumb = thumb.convert("RGBA")
            thumb.save(dst, "PNG", optimize=False)
        return True
    except Exception:
        try:
            os.unlink(dst)
        except FileNotFoundError:
            pass
        return False


JOBS = {"check": image_extension, "thumbnail": write_thumbnail}


def run_job(name: str, gate: str, *args):
    """Runs one job in a worker. `gate` (tests only) names a file the job waits for, after
    announcing itself with `gate`.entered, so a test can hold image work in progress; after
    30 s it gives up and leaves `gate`.timed-out."""
    if gate:
        with open(gate + ".entered", "w"):
            pass
        deadline = time.monotonic() + 30
        while not os.path.exists(gate):
            if time.monotonic() > deadline:
                # Nobody could open it: whoever waits for this job was held up too.
                with open(gate + ".timed-out", "w"):
                    pass
                break
            time.sleep(0.01)
    return JOBS[name](*args)
