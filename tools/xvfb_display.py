"""A private Xvfb for the scripts that run the real program: started with
-displayfd, so it takes a free display number by itself."""
import os
import subprocess


class Display:
    def __init__(self, screen="1024x768x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        data = b""
        while not data.endswith(b"\n"):
            chunk = os.read(r, 64)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            data += chunk
        os.close(r)
        self.name = ":" + data.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()
