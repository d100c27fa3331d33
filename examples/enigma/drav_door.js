/* jslint node: true */
'use strict';

//
//  Dravgate's door entry for ENiGMA½: runs the door as the stock `abracadabra`
//  module does (same config block) and lets the caller go on only when the door
//  exited 0. Any other ending logs the caller off: a non-zero exit status, a
//  door killed by a signal, a door that could not be started.
//
//  Install: copy this file into ENiGMA½'s mods/ folder and use
//  `module: @userModule:drav_door` in place of `module: abracadabra`.
//

const paths = require('path');

//  ENiGMA½'s own modules, found from its main.js so that this file works
//  wherever the mods/ folder is
const enigmaRoot = paths.dirname(require.main.filename);
const enigma = name => require(paths.join(enigmaRoot, 'core', name));

const AbracadabraModule = enigma('abracadabra.js').getModule;
const { logoff } = enigma('system_menu_method.js');

exports.moduleInfo = {
    name: 'Dravgate door',
    desc: 'Runs a door and logs the caller off unless it exits 0',
    author: 'Dravgate',
};

//  The stock door runner keeps the door's exit status to itself: it logs it and
//  drops it. Its pty is stored on the runner as `doorPty` before any handler is
//  attached, so a setter there hears the exit first.
function watchDoorExit(doorRunner, onExit) {
    let doorPty;
    Object.defineProperty(doorRunner, 'doorPty', {
        configurable: true,
        enumerable: true,
        get: () => doorPty,
        set: value => {
            doorPty = value;
            if (value) {
                value.onExit(({ exitCode, signal }) => onExit(exitCode, signal));
            }
        },
    });
}

exports.getModule = class DravDoorModule extends AbracadabraModule {
    constructor(options) {
        super(options);
        this.doorPassed = false;
        this.loggingOff = false;
    }

    runDoor() {
        watchDoorExit(this.doorInstance, (exitCode, signal) => {
            this.doorPassed = 0 === exitCode && !signal;
            this.client.log.info(
                { door: this.config.name, exitCode, signal, passed: this.doorPassed },
                'Door verdict'
            );
        });
        return super.runDoor();
    }

    //  After the door: on to `next` (or back) only for a caller who passed
    autoNextMenu(cb) {
        if (this.doorPassed) {
            return super.autoNextMenu(cb);
        }
        return this.logOffCaller(cb);
    }

    //  The door could not be started (too many nodes in it, no drop file):
    //  the caller was not checked, so he does not go back either
    prevMenu(cb) {
        if (this.doorPassed) {
            return super.prevMenu(cb);
        }
        return this.logOffCaller(cb);
    }

    logOffCaller(cb) {
        if (this.loggingOff) {
            return cb && cb(null);
        }
        this.loggingOff = true;
        this.client.log.info(
            { door: this.config.name },
            'Caller not let in by the door; logging off'
        );
        return logoff(this, {}, {}, cb);
    }
};
