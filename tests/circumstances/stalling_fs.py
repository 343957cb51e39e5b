"""A pass-through file system whose picture stops answering, or answers slowly, on demand.

Usage: stalling_fs.py SOURCE MOUNTPOINT CONTROL LOG

Mirrors SOURCE, read-only, at MOUNTPOINT. While the file CONTROL exists, every call on a file
named 503.bmp (its status, opening, reading, closing) waits until CONTROL is gone, as a hung
network mount does; where CONTROL holds a number, each such call waits that many milliseconds
instead, as a slow network share does. Each call on the picture is written to LOG as it arrives.
"""

import errno
import os
import sys
import threading
import time

import fusepy


class StallingFs(fusepy.Operations):
    def __init__(self, source, control, log):
        self.source = source
        self.control = control
        self.log = log
        self.mutex = threading.Lock()

    def _real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def _picture_call(self, name, path):
        if os.path.basename(path) != "503.bmp":
            return
        with self.mutex, open(self.log, "a") as log:
            log.write(f"{name}\n")
        try:
            with open(self.control) as control:
                delay = control.read().strip()
        except OSError:
            return
        if delay:
            time.sleep(int(delay) / 1000)
            return
        while os.path.exists(self.control):
            time.sleep(0.02)

    def getattr(self, path, fh=None):
        self._picture_call("getattr", path)
        try:
            st = os.lstat(self._real(path))
        except OSError as error:
            raise fusepy.FuseOSError(error.errno)
        return {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_size", "st_uid", "st_gid", "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def open(self, path, flags):
        self._picture_call("open", path)
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise fusepy.FuseOSError(errno.EROFS)
        return os.open(self._real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._picture_call("read", path)
        return os.pread(fh, size, offset)

    def flush(self, path, fh):
        self._picture_call("flush", path)
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    source, mountpoint, control, log = sys.argv[1:5]
    fusepy.FUSE(StallingFs(source, control, log), mountpoint, foreground=True, nothreads=False, ro=True)


if __name__ == "__main__":
    main()
