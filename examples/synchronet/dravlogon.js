// dravlogon.js: Dravgate at every logon, for Synchronet.
//
// Runs the door before anything else of the logon and ends the call unless
// the door exits 0 (the caller was verified, or enrolled a maiden name in
// this run). A caller who passes goes on to the board's own logon module.
// Settings come from the [dravlogon] section of ctrl/modopts.ini:
//
//   door        the door program        (default /usr/bin/drav)
//   dir         the door's directory    (default /srv/bbs/doors/drav)
//   logon       the logon module run after a pass; empty for none
//               (default logon, Synchronet's own)
//   real_name   false: the door looks callers up by their user name
//               (default true: by the real name, as Synchronet's DOOR32.SYS)

"use strict";

require("sbbsdefs.js", "EX_NATIVE");

var opts = load("modopts.js", "dravlogon") || {};
var door = opts.door || "/usr/bin/drav";
var dir = opts.dir || "/srv/bbs/doors/drav";
var next = opts.logon === undefined ? "logon" : String(opts.logon);
var real_name = opts.real_name !== false;

function quoted(word) {
	return "'" + String(word).replace(/'/g, "'\\''") + "'";
}

// The DOOR32.SYS that Synchronet writes for a door on standard input and
// output: comm type 0 with no socket (the line is the door's own terminal).
function write_door32(path) {
	file_remove(path);
	var f = new File(path);
	if (!f.open("w"))
		return false;
	// Line 6 is the name the door looks the caller up by, line 7 the user name.
	var name = real_name && user.name ? user.name : user.alias;
	var lines = [
		"0", "-1", "38400", system.name, user.number, name, user.alias,
		user.security.level,
		Math.floor(bbs.get_time_left() / 60),
		console.term_supports(USER_ANSI) ? 1 : 0, bbs.node_num
	];
	var ok = f.write(lines.join("\n") + "\n");
	f.close();
	return ok;
}

function verified() {
	var drop = fullpath(system.node_dir + "DOOR32.SYS");
	if (!write_door32(drop)) {
		log(LOG_ERR, "Dravgate: cannot write " + drop);
		return false;
	}
	// Through the shell, so that a door killed by a signal reads as a
	// failure (Synchronet itself would report such an end as 0).
	var cmd = quoted(door) + " " + quoted(drop) + "; exit $?";
	var status = bbs.exec(cmd, EX_SH | EX_NATIVE | EX_STDIO | XTRN_NOECHO, dir);
	file_remove(drop);
	log(status === 0 ? LOG_INFO : LOG_NOTICE, "Dravgate returned " + status);
	return status === 0;
}

var passed = false;
try {
	passed = verified();
} catch (e) {
	log(LOG_ERR, "Dravgate: " + e);
}
if (!passed) {
	bbs.hangup();
	exit(1);
}
if (next && bbs.online)
	exit(bbs.exec("*" + next));
