"""A network of the test's own for the machine: a namespace with a tap device, and the servers that stand in it.

No packet leaves the namespace: it has no other link, and the names that the servers answer end in .invalid.
"""
import os
import re
import subprocess
import time
from pathlib import Path

TAP = 'tap0'
SERVER = '10.0.2.1'
LEASES = ('10.0.2.100', '10.0.2.199')
UPDATE_HOST = 'update.velk.invalid'


class Namespace:
    """Lives while a process of its own sleeps in it; a user namespace as well when we are not root."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.processes = []
        self.as_root = os.geteuid() == 0
        unshare = ['unshare', '--net'] if self.as_root else ['unshare', '--user', '--map-root-user', '--net']
        self.holder = subprocess.Popen([*unshare, 'sh', '-c', 'echo ready && exec sleep infinity'],
                                       stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        if self.holder.stdout.readline().strip() != 'ready':
            raise RuntimeError('cannot make a network namespace')
        self.prefix = ['nsenter', '-t', str(self.holder.pid), '--net']
        if not self.as_root:
            self.prefix[3:3] = ['--user', '--preserve-credentials']
        for command in (['ip', 'link', 'set', 'lo', 'up'], ['ip', 'tuntap', 'add', 'dev', TAP, 'mode', 'tap'],
                        ['ip', 'address', 'add', f'{SERVER}/24', 'dev', TAP], ['ip', 'link', 'set', TAP, 'up']):
            self.run(command)

    def run(self, command):
        subprocess.run([*self.prefix, *command], check=True, stdin=subprocess.DEVNULL)

    def start(self, command, output, ready, ready_log=None):
        """Starts a server, what it prints in the file `output`, and waits until its log says `ready`."""
        with open(self.folder / output, 'wb') as printed:
            process = subprocess.Popen([*self.prefix, *command], stdout=printed, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        self.processes.append(process)
        ready_log = ready_log or output
        deadline = time.monotonic() + 30
        while not re.search(ready, self.log(ready_log)):
            if process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f'{command[0]} did not start:\n{self.log(output)}{self.log(ready_log)}')
            time.sleep(0.05)
        return process

    def log(self, name):
        path = self.folder / name
        return path.read_text(encoding='latin-1') if path.exists() else ''

    def start_dnsmasq(self, names):
        """DHCP on the tap device, and DNS that answers only the given names (name -> address)."""
        return self.start([
            'dnsmasq', '--keep-in-foreground', '--conf-file=/dev/null', '--no-resolv', '--no-hosts', '--no-ping',
            f'--interface={TAP}', '--bind-interfaces', '--user=root', '--group=', '--pid-file=',
            f'--dhcp-range={LEASES[0]},{LEASES[1]},255.255.255.0,1h', f'--dhcp-leasefile={self.folder}/leases',
            f'--log-facility={self.folder}/dnsmasq.log', '--log-queries', '--log-dhcp',
            *(f'--address=/{name}/{address}' for name, address in names.items()),
        ], 'dnsmasq.out', 'started, version', 'dnsmasq.log')

    def start_http(self, root):
        """Python's own server, kept alive between requests; it sends Content-Length."""
        return self.start(['/usr/bin/python3', '-u', '-m', 'http.server', '80', '--bind', SERVER, '--directory',
                           str(root), '--protocol', 'HTTP/1.1'], 'http.log', 'Serving HTTP')

    def close(self):
        for process in self.processes:
            process.terminate()
            process.wait()
        self.holder.kill()
        self.holder.wait()
        self.holder.stdout.close()


def machine_options():
    """QEMU's arguments for the machine's network card on the namespace's tap device."""
    return ['-netdev', f'tap,id=net,ifname={TAP},script=no,downscript=no',
            '-device', 'virtio-net-pci,netdev=net,romfile=']
